/*
 * Turns a filter's shape settings into a mesh that equal filters of one world share. awake() calls
 * rebuild(), which checks segments and row, then looks the settings up in the world's
 * ProceduralMeshes; only when no live mesh is found does it check the size, build the shape and
 * merge the copies of a row. The table keeps weak pointers and the filters the owning ones.
 * Rejected settings are logged and leave the mesh null.
 */
#include "platform/mesh/mesh_filter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <glm/gtc/matrix_transform.hpp>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/world.h"

namespace engine {
namespace {

bool positive(float v) { return std::isfinite(v) && v > 0.0f; }

// The procedural meshes of one world by shape and size: a city of identical
// kerbs and posts builds each once. Held weakly, so a mesh no filter uses goes.
struct ProceduralMeshes {
    explicit ProceduralMeshes(World&) {}
    struct Key {
        std::string shape;
        glm::vec3 size;
        int segments;
        int count;
        glm::vec3 step;
        // Numbers compare as numbers: 0 and -0 are one size, NaN none.
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        static std::size_t bits(float v) {
            std::uint32_t b = 0;
            // 0 and -0 compare equal but differ in their bits, so both must hash as 0; otherwise
            // equal keys could land in different buckets.
            if (v != 0.0f) std::memcpy(&b, &v, sizeof b);
            return b;
        }
        std::size_t operator()(const Key& k) const {
            std::size_t h = std::hash<std::string>{}(k.shape);
            for (const std::size_t part :
                 {bits(k.size.x), bits(k.size.y), bits(k.size.z), bits(k.step.x), bits(k.step.y),
                  bits(k.step.z), static_cast<std::size_t>(k.segments),
                  static_cast<std::size_t>(k.count)}) {
                // Multiplying after each xor makes the order count, so sizes (1, 2, 3) and (3, 2,
                // 1) hash differently.
                h = (h ^ part) * 0x100000001b3ull;
            }
            return h;
        }
    };
    std::unordered_map<Key, std::weak_ptr<Mesh>, KeyHash> meshes;
};

}  // namespace

void MeshFilter::describe(ClassBuilder<MeshFilter>& c) {
    c.field("shape", &MeshFilter::shape)
        .field("size", &MeshFilter::size)
        .field("segments", &MeshFilter::segments)
        .field("count", &MeshFilter::count)
        .field("step", &MeshFilter::step);
}

void MeshFilter::awake() { rebuild(); }

void MeshFilter::rebuild() {
    // Returns before the reset below, so a mesh set by code survives.
    if (shape.empty()) return;
    // Dropped before the lookup: if this filter was the last owner, the table's entry expires and
    // even unchanged settings build a new mesh.
    mesh = nullptr;
    const auto where = [this] { return "MeshFilter on " + game_object().path(); };
    const auto bad = [&](const char* what) -> std::optional<Mesh> {
        log::write(where() + ": a " + shape + " needs a positive " + what + "; it has no mesh");
        return std::nullopt;
    };
    // Checked for every shape, so a box with 2 segments gets no mesh either.
    if (segments != 0 && (segments < 3 || segments > 1024)) {
        log::write(where() + ": segments must be 0 or 3 to 1024, not " + std::to_string(segments) +
                   "; it has no mesh");
        return;
    }
    if (count < 1 || count > kMaxCount || !std::isfinite(step.x) || !std::isfinite(step.y) ||
        !std::isfinite(step.z)) {
        log::write(where() + ": a row needs a count of 1 to " + std::to_string(kMaxCount) +
                   " and a finite step; it has no mesh");
        return;
    }
    const float radius = size.x * 0.5f;
    const int round = segments > 0 ? segments : 24;
    // Runs only when no live mesh has this key; one that is found was built from a size that
    // passed these checks.
    const auto one = [&]() -> std::optional<Mesh> {
        if (shape == "box") {
            if (!positive(size.x) || !positive(size.y) || !positive(size.z)) return bad("size");
            return make_box(size);
        }
        if (shape == "cylinder") {
            if (!positive(size.x) || !positive(size.y)) return bad("size.x and size.y");
            return make_cylinder(radius, size.y, round);
        }
        if (shape == "sphere") {
            if (!positive(size.x)) return bad("size.x");
            // With 3 segments, half is 1 ring, which is raised to 2.
            return make_sphere(radius, std::max(2, round / 2), round);
        }
        if (shape == "capsule") {
            if (!positive(size.x) || !positive(size.y)) return bad("size.x and size.y");
            return make_capsule(radius, size.y, round);
        }
        if (shape == "plane") {
            if (!positive(size.x) || !positive(size.z)) return bad("size.x and size.z");
            return make_plane(size.x, size.z);
        }
        log::write(where() + ": unknown shape \"" + shape +
                   "\" (expected box, cylinder, sphere, capsule or plane); it has no mesh");
        return std::nullopt;
    };
    // The reference stays valid until the slot is filled at the end, as nothing in between touches
    // the table.
    std::weak_ptr<Mesh>& slot = world().service<ProceduralMeshes>().meshes[ProceduralMeshes::Key{
        shape, size, segments, count, step}];
    mesh = slot.lock();
    if (mesh) return;
    std::optional<Mesh> made = one();
    if (!made) return;
    if (count > 1) {
        const auto piece = std::make_shared<const Mesh>(std::move(*made));
        std::vector<MeshPiece> row;
        row.reserve(static_cast<std::size_t>(count));
        // The first copy stays at the origin and the row grows from there: count 3 with a step of
        // 2 along x puts copies at 0, 2 and 4.
        for (int i = 0; i < count; ++i)
            row.push_back({piece, glm::translate(glm::mat4(1.0f), step * static_cast<float>(i))});
        made = combine_meshes(row);
        made->name = shape;
    }
    mesh = std::make_shared<Mesh>(std::move(*made));
    slot = mesh;
}

}  // namespace engine
