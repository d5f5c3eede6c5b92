#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/class_registry.h"
#include "platform/core/component.h"
#include "platform/physics/collision.h"
#include "platform/physics/field_change.h"

class btCollisionShape;
class btRigidBody;
class btTriangleIndexVertexArray;

namespace engine {

class MeshFilter;
class PhysicsWorld;
class Rigidbody;
struct Mesh;

// A shape that takes part in physics. It belongs to the Rigidbody on its
// object or on the nearest ancestor, else it is static and stays where it was
// when it joined. Enabled flag = takes part. A trigger reports overlaps
// (on_trigger_enter/exit) and pushes nothing.
//
// Shape sizes scale with the object's world scale; a bad size logs once and
// the collider stays out of the simulation until it is fixed.
class Collider : public Component {
public:
    bool is_trigger = false;
    glm::vec3 center{0.0f};  // shape centre, object's local space [Units: m]
    // Touch reports also go to the object of the body it belongs to. Off for
    // an extra shape of a body whose owner must hear each touch once.
    bool report_to_body = true;

    ~Collider() override;

    void awake();
    void on_destroy();

    // The body that moves this collider; null for a static one.
    Rigidbody* attached_rigidbody() const;

protected:
    Collider();

    // The shape at the object's world scale, or null with `problem` set.
    virtual std::unique_ptr<btCollisionShape> make_shape(const glm::vec3& scale,
                                                         std::string& problem) = 0;
    // Whether the fields differ from those of the last make_shape().
    virtual bool shape_fields_changed() const = 0;
    // Triangle meshes move only with static or kinematic bodies.
    virtual bool is_mesh() const { return false; }

    template <class T>
    static void describe_common(ClassBuilder<T>& c) {
        c.field("is_trigger", static_cast<bool T::*>(&T::is_trigger))
            .field("center", static_cast<glm::vec3 T::*>(&T::center))
            .field("report_to_body", static_cast<bool T::*>(&T::report_to_body));
    }

private:
    friend class PhysicsWorld;
    friend class Rigidbody;

    bool shape_stale() const {
        return changed_since(is_trigger, built_trigger_) || changed_since(center, built_center_) ||
               shape_fields_changed();
    }

    PhysicsWorld* physics_ = nullptr;  // set while registered (awake to on_destroy)
    std::size_t slot_ = 0;             // index in the physics world's list
    Rigidbody* body_ = nullptr;        // while attached to a body
    std::unique_ptr<btCollisionShape> shape_;
    std::unique_ptr<btRigidBody> object_;  // static colliders and satellites of a body
    bool live_ = false;                    // enabled, active and has a shape
    bool in_bullet_ = false;               // object_ is in the Bullet world
    bool resolve_ = false;                 // to attach again before the next step
    bool satellite_ = false;               // follows body_ with an object of its own
    bool built_trigger_ = false;
    bool failed_ = false;  // no shape with the current fields (logged once)
    bool warned_ = false;
    glm::vec3 built_center_{0.0f};
    // Pose in the body's frame (centre of mass) while attached.
    glm::vec3 body_position_{0.0f};
    glm::quat body_rotation_{1.0f, 0.0f, 0.0f, 0.0f};
};

class BoxCollider final : public Collider {
public:
    glm::vec3 size{1.0f};  // [Units: m]

    static void describe(ClassBuilder<BoxCollider>& c);

protected:
    std::unique_ptr<btCollisionShape> make_shape(const glm::vec3& scale,
                                                 std::string& problem) override;
    bool shape_fields_changed() const override { return changed_since(size, built_size_); }

private:
    glm::vec3 built_size_{1.0f};
};

class SphereCollider final : public Collider {
public:
    float radius = 0.5f;  // [Units: m]

    static void describe(ClassBuilder<SphereCollider>& c);

protected:
    std::unique_ptr<btCollisionShape> make_shape(const glm::vec3& scale,
                                                 std::string& problem) override;
    bool shape_fields_changed() const override { return changed_since(radius, built_radius_); }

private:
    float built_radius_ = 0.5f;
};

// Along the local Y axis; `height` includes both caps.
class CapsuleCollider final : public Collider {
public:
    float radius = 0.5f;  // [Units: m]
    float height = 2.0f;  // [Units: m]

    static void describe(ClassBuilder<CapsuleCollider>& c);

protected:
    std::unique_ptr<btCollisionShape> make_shape(const glm::vec3& scale,
                                                 std::string& problem) override;
    bool shape_fields_changed() const override {
        return changed_since(radius, built_radius_) || changed_since(height, built_height_);
    }

private:
    float built_radius_ = 0.5f;
    float built_height_ = 2.0f;
};

// The triangles of the MeshFilter on the same object; static or kinematic
// bodies only (on a dynamic body it logs and stays out).
class MeshCollider final : public Collider {
public:
    MeshCollider();
    ~MeshCollider() override;

    static void describe(ClassBuilder<MeshCollider>& c);

protected:
    std::unique_ptr<btCollisionShape> make_shape(const glm::vec3& scale,
                                                 std::string& problem) override;
    bool shape_fields_changed() const override;
    bool is_mesh() const override { return true; }

private:
    // What Bullet's triangle mesh reads; kept alive with the shape.
    std::vector<glm::vec3> vertices_;
    std::vector<int> indices_;
    std::unique_ptr<btTriangleIndexVertexArray> triangles_;
    Handle<MeshFilter> filter_;  // the filter the shape was made from
    std::shared_ptr<const Mesh> built_mesh_;
    std::uint32_t built_revision_ = 0;
};

}  // namespace engine
