/*
 * Answers the vehicle's wheel rays with the engine's own linecast, under a filter set once in the
 * constructor.
 */
#include "platform/vehicle/ground_caster.h"

#include "platform/physics/bullet_math.h"
#include "platform/physics/collider.h"

namespace engine {

GroundCaster::GroundCaster(PhysicsWorld& physics, const Rigidbody& car) : physics_(physics) {
    filter_.exact_boxes = true;
    filter_.ignore(&car);
}

void* GroundCaster::castRay(const btVector3& from, const btVector3& to,
                            btVehicleRaycasterResult& result) {
    const std::optional<RaycastHit> hit = linecast(physics_, to_glm(from), to_glm(to), filter_);
    // Null tells Bullet that the wheel found no ground; result is then left untouched.
    if (!hit) return nullptr;
    // A fraction of 0.25 puts the point a quarter of the way along the ray.
    result.m_hitPointInWorld = from.lerp(to, hit->fraction);
    result.m_hitNormalInWorld = to_bt(hit->normal);
    result.m_distFraction = hit->fraction;
    // The vehicle only asks whether something was hit; the ground counts as fixed.
    return hit->collider;
}

}  // namespace engine
