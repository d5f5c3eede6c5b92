/*
 * Converts between Euler angles, quaternions and look directions, and keeps a tree of transforms
 * in which local values are stored and world values derived. World reads climb the parent chain;
 * the world setters convert into the parent's space and store the local result. moved() marks the
 * cached matrix stale and local_to_world() rebuilds it on demand. set_parent() has to change
 * parent_ and the parents' child lists together, because reads go up and staleness goes down.
 */
#include "platform/core/transform.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/game_object.h"

namespace engine {
namespace {

// Brings an angle into [0, 360): 725 becomes 5, while -90 keeps its sign through fmod and then
// becomes 270.
float wrap_degrees(float degrees) {
    float wrapped = std::fmod(degrees, 360.0f);
    if (wrapped < 0.0f) wrapped += 360.0f;
    // fmod of a tiny negative value rounds up to exactly 360.
    return wrapped >= 360.0f ? 0.0f : wrapped;
}

}  // namespace

glm::quat quat_from_euler(const glm::vec3& degrees) {
    const glm::quat qx = glm::angleAxis(glm::radians(degrees.x), glm::vec3(1, 0, 0));
    const glm::quat qy = glm::angleAxis(glm::radians(degrees.y), glm::vec3(0, 1, 0));
    const glm::quat qz = glm::angleAxis(glm::radians(degrees.z), glm::vec3(0, 0, 1));
    return qy * qx * qz;  // Z first, then X, then Y
}

glm::vec3 euler_from_quat(const glm::quat& rotation) {
    // R = Ry * Rx * Rz; glm matrices are indexed [column][row].
    const glm::mat3 m = glm::mat3_cast(glm::normalize(rotation));
    // This matrix entry is -sin(x). Rounding can push it just past 1, where asin would return NaN.
    const float sin_x = std::clamp(-m[2][1], -1.0f, 1.0f);
    float x = std::asin(sin_x);
    float y;
    float z;
    // Within about 0.26 degrees of vertical cos(x) is nearly zero, and both atan2 calls would work
    // on rounding noise.
    if (std::abs(sin_x) < 0.99999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // Looking straight up or down: yaw and roll share one axis, keep it in yaw.
        y = std::atan2(-m[0][2], m[0][0]);
        // At x = 90 only y - z can be recovered: y = 30, z = 10 comes back as y = 20, z = 0.
        z = 0.0f;
    }
    return {wrap_degrees(glm::degrees(x)), wrap_degrees(glm::degrees(y)),
            wrap_degrees(glm::degrees(z))};
}

glm::quat look_rotation(const glm::vec3& forward, const glm::vec3& up) {
    const float length = glm::length(forward);
    // Too short to give a direction, as when look_at() is given the transform's own position; the
    // result is the identity.
    if (length < 1e-6f) return glm::quat(1, 0, 0, 0);
    const glm::vec3 f = forward / length;
    glm::vec3 r = glm::cross(up, f);
    if (glm::length(r) < 1e-6f) {
        // Forward is parallel to up: any right axis will do, pick world X.
        r = glm::vec3(1, 0, 0);
    }
    r = glm::normalize(r);
    // Recomputed instead of taken from `up`, which need not be perpendicular to f. With f = +Z and
    // up = +Y, r is +X and u is +Y.
    const glm::vec3 u = glm::cross(f, r);
    return glm::normalize(glm::quat_cast(glm::mat3(r, u, f)));
}

Transform::~Transform() {
    assert(children_.empty() && "children must be destroyed before their parent");
    // flush_destroyed() in World has already cleared parent_ for objects it frees, so this
    // unlinking is for other cases.
    if (parent_) {
        auto& siblings = parent_->children_;
        siblings.erase(std::find(siblings.begin(), siblings.end(), this));
    }
}

// A w of 1 lets the parent's translation apply: an unrotated parent at (10, 0, 0) with scale 2
// puts local (1, 0, 0) at (12, 0, 0).
glm::vec3 Transform::position() const {
    return parent_ ? glm::vec3(parent_->local_to_world() * glm::vec4(local_position_, 1.0f))
                   : local_position_;
}

glm::quat Transform::rotation() const {
    return parent_ ? parent_->rotation() * local_rotation_ : local_rotation_;
}

glm::vec3 Transform::lossy_scale() const {
    return parent_ ? parent_->lossy_scale() * local_scale_ : local_scale_;
}

void Transform::set_position(const glm::vec3& world_position) {
    local_position_ = parent_ ? glm::vec3(parent_->world_to_local() * glm::vec4(world_position, 1))
                              : world_position;
    moved();
}

void Transform::set_rotation(const glm::quat& world_rotation) {
    // World rotation is parent * local, so the parent's inverse goes on the left.
    local_rotation_ = glm::normalize(parent_ ? glm::inverse(parent_->rotation()) * world_rotation
                                             : world_rotation);
    moved();
}

void Transform::look_at(const glm::vec3& target, const glm::vec3& world_up) {
    set_rotation(look_rotation(target - position(), world_up));
}

glm::mat4 Transform::local_matrix() const {
    glm::mat4 m = glm::translate(glm::mat4(1.0f), local_position_);
    m *= glm::mat4_cast(local_rotation_);
    return glm::scale(m, local_scale_);
}

// Const, yet it writes the cache here and in stale ancestors. Refreshing the parent first keeps
// the rule moved() relies on: nothing is fresh below a stale transform.
const glm::mat4& Transform::local_to_world() const {
    if (world_dirty_) {
        world_ = parent_ ? parent_->local_to_world() * local_matrix() : local_matrix();
        world_dirty_ = false;
    }
    return world_;
}

bool Transform::is_descendant_of(const Transform& other) const {
    for (const Transform* t = parent_; t; t = t->parent_) {
        if (t == &other) return true;
    }
    return false;
}

void Transform::set_parent(Transform* new_parent, bool keep_world_pose) {
    // A loop in the chain would make the recursive world reads endless.
    assert(new_parent != this && !(new_parent && new_parent->is_descendant_of(*this)));
    if (new_parent == parent_) return;
    // Read before relinking, since all three go through parent_.
    const glm::vec3 world_position = position();
    const glm::quat world_rotation = rotation();
    const glm::vec3 world_scale = lossy_scale();
    if (parent_) {
        auto& siblings = parent_->children_;
        siblings.erase(std::find(siblings.begin(), siblings.end(), this));
    }
    parent_ = new_parent;
    if (parent_) parent_->children_.push_back(this);
    if (keep_world_pose) {
        set_position(world_position);
        set_rotation(world_rotation);
        // A world scale of 6 under a parent of scale 2 becomes a local scale of 3.
        const glm::vec3 parent_scale = parent_ ? parent_->lossy_scale() : glm::vec3(1.0f);
        local_scale_ = world_scale / parent_scale;
    }
    // Unchanged local values under another parent are another world pose.
    moved();
    // Activity follows the new parent.
    owner_.refresh_activity(!parent_ || parent_->game_object().active_in_hierarchy());
}

}  // namespace engine
