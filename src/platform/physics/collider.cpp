/*
 * Builds Bullet shapes from collider fields at the object's world scale, and links each collider
 * to the physics world and to the body that moves it. Each make_shape() records the fields it
 * reads before checking them, so shape_fields_changed() compares against the last attempt even
 * when that attempt failed. It then returns a shape, or null with a problem text. A mesh shape
 * also depends on arrays kept in its collider, which must outlive it.
 */
#include "platform/physics/collider.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>

#include "platform/core/world.h"
#include "platform/mesh/mesh_filter.h"
#include "platform/physics/bullet_math.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"

namespace engine {
namespace {

// isfinite() turns away NaN and infinity, so neither can reach a Bullet shape.
bool positive(float v) { return std::isfinite(v) && v > 0.0f; }
bool positive(const glm::vec3& v) { return positive(v.x) && positive(v.y) && positive(v.z); }

}  // namespace

// Defined here, where the Bullet types are complete: the unique_ptr members cannot delete types
// the header only forward-declares.
Collider::Collider() = default;
Collider::~Collider() = default;

void Collider::awake() { physics(world()).add(*this); }

void Collider::on_destroy() {
    if (physics_) physics_->remove(*this);
}

// A live collider with no attachment pending answers from body_, which is null for a static one.
// Otherwise the answer is worked out from the hierarchy, starting at its own object.
Rigidbody* Collider::attached_rigidbody() const {
    if (physics_ && live_ && !resolve_) return body_;
    // Not placed yet (or about to move): the body it will belong to.
    for (const Transform* t = &transform(); t; t = t->parent()) {
        Rigidbody* body = t->game_object().get_component<Rigidbody>();
        // A disabled or inactive body is passed over, and the search goes on to the ancestors
        // above it.
        if (body && body->active_and_enabled()) return body;
    }
    return nullptr;
}

// ---- Shapes -----------------------------------------------------------------

void BoxCollider::describe(ClassBuilder<BoxCollider>& c) {
    describe_common(c);
    c.field("size", &BoxCollider::size);
}

std::unique_ptr<btCollisionShape> BoxCollider::make_shape(const glm::vec3& scale,
                                                          std::string& problem) {
    built_size_ = size;
    // Bullet takes half extents: size (2, 1, 4) at scale (1, 2, 1) gives (1, 1, 2).
    const glm::vec3 half = 0.5f * size * scale;
    if (!positive(half)) {
        problem = "size must be positive at the object's scale";
        return nullptr;
    }
    auto shape = std::make_unique<btBoxShape>(to_bt(half));
    // Bullet keeps the margin inside the box; a thin box needs a thinner one.
    const float thinnest = std::min({half.x, half.y, half.z});
    // With a thinnest half extent of 0.01, the margin is at most 0.005.
    shape->setMargin(std::min(shape->getMargin(), 0.5f * thinnest));
    return shape;
}

void SphereCollider::describe(ClassBuilder<SphereCollider>& c) {
    describe_common(c);
    c.field("radius", &SphereCollider::radius);
}

std::unique_ptr<btCollisionShape> SphereCollider::make_shape(const glm::vec3& scale,
                                                             std::string& problem) {
    built_radius_ = radius;
    // A sphere stays round under uneven scale, so the largest axis decides: radius 0.5 at scale
    // (1, 3, 2) gives 1.5.
    const float r = radius * std::max({scale.x, scale.y, scale.z});
    if (!positive(r)) {
        problem = "radius must be positive at the object's scale";
        return nullptr;
    }
    return std::make_unique<btSphereShape>(r);
}

void CapsuleCollider::describe(ClassBuilder<CapsuleCollider>& c) {
    describe_common(c);
    c.field("radius", &CapsuleCollider::radius).field("height", &CapsuleCollider::height);
}

std::unique_ptr<btCollisionShape> CapsuleCollider::make_shape(const glm::vec3& scale,
                                                              std::string& problem) {
    built_radius_ = radius;
    built_height_ = height;
    const float r = radius * std::max(scale.x, scale.z);
    const float h = height * scale.y;
    // A height below two radii is accepted and ends as a sphere. Radius 0.5 with height 2 leaves a
    // straight part of 1, with height 0.6 a straight part of 0.
    if (!positive(r) || !std::isfinite(h) || h < 0.0f) {
        problem = "radius must be positive and height not negative at the object's scale";
        return nullptr;
    }
    // Bullet's height is the straight part between the caps.
    return std::make_unique<btCapsuleShape>(r, std::max(0.0f, h - 2.0f * r));
}

MeshCollider::MeshCollider() = default;
MeshCollider::~MeshCollider() = default;

void MeshCollider::describe(ClassBuilder<MeshCollider>& c) { describe_common(c); }

bool MeshCollider::shape_fields_changed() const {
    // Looked for again only while there was none: this runs every step.
    const MeshFilter* filter = filter_ ? filter_.get() : get_component<MeshFilter>();
    const Mesh* mesh = filter ? filter->mesh.get() : nullptr;
    // built_mesh_ shares ownership of the old mesh, so a new mesh cannot take its address and pass
    // for it. The revision catches edits made to the same mesh.
    return mesh != built_mesh_.get() || (mesh && mesh->revision != built_revision_);
}

std::unique_ptr<btCollisionShape> MeshCollider::make_shape(const glm::vec3& scale,
                                                           std::string& problem) {
    MeshFilter* filter = get_component<MeshFilter>();
    filter_ = filter ? filter->handle_as<MeshFilter>() : Handle<MeshFilter>();
    built_mesh_ = filter ? filter->mesh : nullptr;
    built_revision_ = built_mesh_ ? built_mesh_->revision : 0;
    if (!built_mesh_ || built_mesh_->empty()) {
        problem = "no triangles: it needs a MeshFilter with a mesh on the same object";
        return nullptr;
    }
    const Mesh& mesh = *built_mesh_;
    if (!positive(scale)) {
        problem = "the object's scale must be positive";
        return nullptr;
    }
    const std::size_t count = mesh.positions.size();
    // Whole triangles only: 7 indices give 2 triangles, and the seventh is neither checked nor
    // copied.
    const std::size_t triangles = mesh.indices.size() / 3;
    // Checked before any array is touched, because Bullet follows the indices without checking
    // their range.
    for (std::size_t i = 0; i < triangles * 3; ++i) {
        if (mesh.indices[i] >= count) {
            problem = "triangle index " + std::to_string(mesh.indices[i]) + " is past its " +
                      std::to_string(count) + " vertices";
            return nullptr;
        }
    }
    // The shape reads these arrays for as long as it lives.
    vertices_.resize(count);
    for (std::size_t i = 0; i < count; ++i) vertices_[i] = mesh.positions[i] * scale;
    indices_.assign(mesh.indices.begin(), mesh.indices.begin() + triangles * 3);
    // Holds pointers into vertices_ and indices_, not copies. Resizing either one afterwards would
    // leave the shape reading freed memory.
    triangles_ = std::make_unique<btTriangleIndexVertexArray>(
        static_cast<int>(triangles), indices_.data(), static_cast<int>(3 * sizeof(int)),
        static_cast<int>(count), &vertices_[0].x, static_cast<int>(sizeof(glm::vec3)));
    return std::make_unique<btBvhTriangleMeshShape>(triangles_.get(), true);
}

}  // namespace engine
