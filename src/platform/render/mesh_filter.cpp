#include "platform/render/mesh_filter.h"

#include <cmath>

#include "platform/core/game_object.h"
#include "platform/core/log.h"

namespace engine {
namespace {

bool positive(float v) { return std::isfinite(v) && v > 0.0f; }

}  // namespace

void MeshFilter::describe(ClassBuilder<MeshFilter>& c) {
    c.field("shape", &MeshFilter::shape).field("size", &MeshFilter::size);
}

void MeshFilter::awake() { rebuild(); }

void MeshFilter::rebuild() {
    const std::string where = "MeshFilter on " + game_object().path();
    const auto bad_size = [&](const char* what) {
        log::write(where + ": a " + shape + " needs a positive " + what + "; it has no mesh");
        mesh = nullptr;
    };
    const float radius = size.x * 0.5f;
    if (shape == "box") {
        if (!positive(size.x) || !positive(size.y) || !positive(size.z)) return bad_size("size");
        mesh = std::make_shared<Mesh>(make_box(size));
    } else if (shape == "cylinder") {
        if (!positive(size.x) || !positive(size.y)) return bad_size("size.x and size.y");
        mesh = std::make_shared<Mesh>(make_cylinder(radius, size.y));
    } else if (shape == "sphere") {
        if (!positive(size.x)) return bad_size("size.x");
        mesh = std::make_shared<Mesh>(make_sphere(radius));
    } else if (shape == "capsule") {
        if (!positive(size.x) || !positive(size.y)) return bad_size("size.x and size.y");
        mesh = std::make_shared<Mesh>(make_capsule(radius, size.y));
    } else if (shape == "plane") {
        if (!positive(size.x) || !positive(size.z)) return bad_size("size.x and size.z");
        mesh = std::make_shared<Mesh>(make_plane(size.x, size.z));
    } else if (!shape.empty()) {
        log::write(where + ": unknown shape \"" + shape +
                   "\" (expected box, cylinder, sphere, capsule or plane); it has no mesh");
        mesh = nullptr;
    }
}

}  // namespace engine
