#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <vector>

namespace engine {

class GameObject;

// Conventions: left-handed, Y up, +Z forward, +X right. Euler angles are in
// degrees and apply about Z, then X, then Y.
glm::quat quat_from_euler(const glm::vec3& degrees);
// Angles in [0, 360), the inverse of quat_from_euler.
glm::vec3 euler_from_quat(const glm::quat& rotation);
// Rotation whose forward axis points along `forward`, keeping `up` up.
glm::quat look_rotation(const glm::vec3& forward, const glm::vec3& up = {0, 1, 0});

// Position, rotation and scale of a scene object relative to its parent.
class Transform {
public:
    explicit Transform(GameObject& owner) : owner_(owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;
    ~Transform();

    GameObject& game_object() const { return owner_; }

    const glm::vec3& local_position() const { return local_position_; }
    const glm::quat& local_rotation() const { return local_rotation_; }
    const glm::vec3& local_scale() const { return local_scale_; }
    void set_local_position(const glm::vec3& p) {
        local_position_ = p;
        moved();
    }
    void set_local_rotation(const glm::quat& r) {
        local_rotation_ = glm::normalize(r);
        moved();
    }
    void set_local_scale(const glm::vec3& s) {
        local_scale_ = s;
        moved();
    }
    glm::vec3 local_euler() const { return euler_from_quat(local_rotation_); }
    void set_local_euler(const glm::vec3& degrees) {
        local_rotation_ = quat_from_euler(degrees);
        moved();
    }

    glm::vec3 position() const;
    glm::quat rotation() const;
    // World scale along the local axes; exact only without skew in the chain.
    glm::vec3 lossy_scale() const;
    void set_position(const glm::vec3& world_position);
    void set_rotation(const glm::quat& world_rotation);
    glm::vec3 euler() const { return euler_from_quat(rotation()); }
    void set_euler(const glm::vec3& degrees) { set_rotation(quat_from_euler(degrees)); }

    glm::vec3 forward() const { return rotation() * glm::vec3(0, 0, 1); }
    glm::vec3 right() const { return rotation() * glm::vec3(1, 0, 0); }
    glm::vec3 up() const { return rotation() * glm::vec3(0, 1, 0); }

    // Turns the forward axis towards `target`, world up kept up.
    void look_at(const glm::vec3& target, const glm::vec3& world_up = {0, 1, 0});

    glm::mat4 local_matrix() const;
    // Kept until this transform or one above it changes.
    const glm::mat4& local_to_world() const;
    glm::mat4 world_to_local() const { return glm::inverse(local_to_world()); }
    // Changes whenever the world pose may have changed (its own or a parent's
    // pose, its parent); equal values mean an unchanged local_to_world().
    std::uint32_t world_stamp() const { return world_stamp_; }

    Transform* parent() const { return parent_; }
    const std::vector<Transform*>& children() const { return children_; }
    // With keep_world_pose the object stays where it is in the world; without,
    // its local values are kept and it moves with the new parent.
    void set_parent(Transform* new_parent, bool keep_world_pose = true);
    bool is_descendant_of(const Transform& other) const;

private:
    friend class World;  // unlinks whole subtrees when they are destroyed

    // Marks the cached world matrix stale here and below. A stale transform
    // has only stale descendants, so the walk stops at one.
    void moved() {
        if (world_dirty_) return;
        world_dirty_ = true;
        ++world_stamp_;
        for (Transform* child : children_) child->moved();
    }

    GameObject& owner_;
    glm::vec3 local_position_{0.0f};
    glm::quat local_rotation_{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 local_scale_{1.0f};
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    mutable glm::mat4 world_{1.0f};
    mutable bool world_dirty_ = true;
    std::uint32_t world_stamp_ = 0;
};

}  // namespace engine
