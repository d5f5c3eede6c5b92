/*
 * Turns a shape name and a size into a mesh, sharing one mesh between the filters of a world that
 * ask for the same pair. Waking a filter runs rebuild, which checks the dimensions its shape uses
 * and then asks the world's shared map, where a mesh is built only when no live one exists. The
 * filters' shared pointers keep a mesh alive; the map only observes it.
 */
#include "platform/render/mesh_filter.h"

#include <cmath>
#include <map>
#include <memory>

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/world.h"

namespace engine {
namespace {

// The finite test is needed because infinity is also greater than zero.
bool positive(float v) { return std::isfinite(v) && v > 0.0f; }

// The procedural meshes of one world by shape and size: a city of identical
// kerbs and posts builds each once. Held weakly, so a mesh no filter uses goes.
struct ProceduralMeshes {
    explicit ProceduralMeshes(World&) {}
    struct Key {
        std::string shape;
        glm::vec3 size;
        bool operator<(const Key& other) const {
            if (shape != other.shape) return shape < other.shape;
            if (size.x != other.size.x) return size.x < other.size.x;
            if (size.y != other.size.y) return size.y < other.size.y;
            return size.z < other.size.z;
        }
    };
    std::map<Key, std::weak_ptr<Mesh>> meshes;

    template <class Make>
    std::shared_ptr<Mesh> get(const std::string& shape, const glm::vec3& size, Make make) {
        // A new key gets an empty slot here, and lock() gives null both for that and for a mesh
        // that has gone, so one test covers both.
        std::weak_ptr<Mesh>& slot = meshes[Key{shape, size}];
        std::shared_ptr<Mesh> mesh = slot.lock();
        if (!mesh) {
            mesh = std::make_shared<Mesh>(make());
            slot = mesh;
        }
        return mesh;
    }
};

}  // namespace

void MeshFilter::describe(ClassBuilder<MeshFilter>& c) {
    c.field("shape", &MeshFilter::shape).field("size", &MeshFilter::size);
}

void MeshFilter::awake() { rebuild(); }

// An empty shape matches no branch and leaves `mesh` as it was. The whole size is part of the key,
// even components the shape ignores: spheres of size (1, 1, 1) and (1, 2, 1) look the same but get
// separate meshes.
void MeshFilter::rebuild() {
    const auto where = [this] { return "MeshFilter on " + game_object().path(); };
    const auto bad_size = [&](const char* what) {
        log::write(where() + ": a " + shape + " needs a positive " + what + "; it has no mesh");
        mesh = nullptr;
    };
    // size.x is a diameter for the round shapes: a cylinder of size (2, 3, 2) gets radius 1 and
    // height 3.
    const float radius = size.x * 0.5f;
    ProceduralMeshes& shared = world().service<ProceduralMeshes>();
    if (shape == "box") {
        if (!positive(size.x) || !positive(size.y) || !positive(size.z)) return bad_size("size");
        mesh = shared.get(shape, size, [&] { return make_box(size); });
    } else if (shape == "cylinder") {
        if (!positive(size.x) || !positive(size.y)) return bad_size("size.x and size.y");
        mesh = shared.get(shape, size, [&] { return make_cylinder(radius, size.y); });
    } else if (shape == "sphere") {
        if (!positive(size.x)) return bad_size("size.x");
        mesh = shared.get(shape, size, [&] { return make_sphere(radius); });
    } else if (shape == "capsule") {
        if (!positive(size.x) || !positive(size.y)) return bad_size("size.x and size.y");
        mesh = shared.get(shape, size, [&] { return make_capsule(radius, size.y); });
    } else if (shape == "plane") {
        if (!positive(size.x) || !positive(size.z)) return bad_size("size.x and size.z");
        mesh = shared.get(shape, size, [&] { return make_plane(size.x, size.z); });
    } else if (!shape.empty()) {
        log::write(where() + ": unknown shape \"" + shape +
                   "\" (expected box, cylinder, sphere, capsule or plane); it has no mesh");
        mesh = nullptr;
    }
}

}  // namespace engine
