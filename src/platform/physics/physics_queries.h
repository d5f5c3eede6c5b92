#pragma once

// Rays and sweeps through a physics world's colliders. One filter says what
// a query sees; every caster in the game goes through these.

#include <array>
#include <cstddef>
#include <cstdint>
#include <glm/vec3.hpp>
#include <optional>

namespace engine {

class Collider;
class PhysicsWorld;
class Rigidbody;

struct QueryFilter {
    static constexpr std::uint32_t kAllLayers = 0xffffffffu;
    static constexpr std::size_t kMaxIgnored = 4;

    // Bit n: colliders whose object is on layer n are seen. With every bit
    // set, objects on any layer (even outside 0..31) are seen.
    std::uint32_t layers = kAllLayers;
    bool hit_triggers = false;
    // Boxes (and bodies made only of boxes) are hit by an exact slab test
    // instead of Bullet's: Bullet's ray drifts by centimetres on street-sized
    // boxes and its GJK cast misses long thin ones, which makes a car resting
    // on its wheel rays judder. Off, a query gives what Bullet's own ray gives,
    // which the rest of the game was tuned against. Rays only: a sweep always
    // uses Bullet's test.
    bool exact_boxes = false;
    // The colliders of these bodies are not seen; unused slots are null.
    std::array<const Rigidbody*, kMaxIgnored> ignored{};

    // Adds a body to leave out (null is no body); at most kMaxIgnored.
    QueryFilter& ignore(const Rigidbody* body);
    bool ignores(const Rigidbody* body) const;
};

struct RaycastHit {
    glm::vec3 point{0.0f};   // [Units: m] on the surface hit
    glm::vec3 normal{0.0f};  // of the surface hit, unit length
    float distance = 0.0f;   // [Units: m] the ray (or the sweep's centre) travelled
    float fraction = 0.0f;   // distance as a share of the query's length, 0..1
    Collider* collider = nullptr;
    Rigidbody* rigidbody = nullptr;  // the collider's body; null when static
};

// The nearest collider along the ray within max_distance that the filter
// lets through. Sees the poses of the last step (and colliders that joined
// since). A bad ray (zero or non-finite direction, non-positive length)
// hits nothing.
std::optional<RaycastHit> raycast(PhysicsWorld& physics, const glm::vec3& from,
                                  const glm::vec3& direction, float max_distance,
                                  const QueryFilter& filter = {});

// The same along the segment from `from` to `to`, for callers that hold the
// ends rather than a direction (a wheel's suspension ray).
std::optional<RaycastHit> linecast(PhysicsWorld& physics, const glm::vec3& from,
                                   const glm::vec3& to, const QueryFilter& filter = {});

// The first collider a sphere of `radius` meets moving its centre from
// `from` along `direction` for at most max_distance. `point` is where it
// touches; `distance` how far the centre got. Shapes it overlaps at the
// start are not reported.
std::optional<RaycastHit> sphere_cast(PhysicsWorld& physics, const glm::vec3& from, float radius,
                                      const glm::vec3& direction, float max_distance,
                                      const QueryFilter& filter = {});

}  // namespace engine
