#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <vector>

#include "platform/core/class_registry.h"
#include "platform/core/component.h"

class btCompoundShape;
class btRigidBody;

namespace engine {

class Collider;
class PhysicsWorld;

// A body the physics world moves. Its shape is the colliders on its object
// and on descendants that have no nearer Rigidbody (child offsets and world
// scale taken when the body joins or its colliders change).
//
// Dynamic bodies write their pose into the transform after each step. A
// dynamic body whose transform was set by code since then is moved there
// before the next step, keeping its velocity. Kinematic bodies follow their
// transform and push dynamic bodies out of the way.
//
// The body joins the simulation at the first step after it wakes, leaves when
// disabled, deactivated or destroyed, and comes back when enabled again.
// Fields set by code take effect at the next step.
class Rigidbody final : public Component {
public:
    float mass = 1.0f;  // [Units: kg]
    bool is_kinematic = false;
    bool use_gravity = true;
    float drag = 0.0f;               // linear velocity lost per second [Units: 1/s]
    float angular_drag = 0.05f;      // angular velocity lost per second [Units: 1/s]
    glm::vec3 center_of_mass{0.0f};  // offset from the object's origin, local axes

    Rigidbody();
    ~Rigidbody() override;

    static void describe(ClassBuilder<Rigidbody>& c);

    void awake();
    void on_destroy();

    // Of the centre of mass, world axes. [Units: m/s]
    glm::vec3 velocity() const;
    void set_velocity(const glm::vec3& velocity);
    // [Units: rad/s], world axes.
    glm::vec3 angular_velocity() const;
    void set_angular_velocity(const glm::vec3& velocity);
    // Through the centre of mass, for the next step only. [Units: N]
    void add_force(const glm::vec3& force);
    // Changes the velocity now. [Units: N*s]
    void add_impulse(const glm::vec3& impulse);
    // Switches between kinematic and dynamic now (a pole hit by a car falls).
    void set_kinematic(bool kinematic);
    bool sleeping() const;
    void wake_up();

    // The Bullet body: the same object for the component's whole life, in the
    // physics world's Bullet world while the body takes part (it leaves and
    // rejoins when its colliders or mode change). Its origin is the centre of
    // mass: the object's origin plus rotation * (center_of_mass * lossy_scale).
    // Its user pointer and index, shape, mass and collision flags belong to
    // the physics world.
    btRigidBody* bullet_body() const { return body_.get(); }

private:
    friend class PhysicsWorld;
    friend class Collider;

    PhysicsWorld* physics_ = nullptr;  // set while registered (awake to on_destroy)
    std::size_t slot_ = 0;             // index in the physics world's list
    std::unique_ptr<btCompoundShape> compound_;
    std::unique_ptr<btRigidBody> body_;
    std::vector<Collider*> children_;    // solid colliders, in compound child order
    std::vector<Collider*> satellites_;  // triggers and meshes: objects of their own that follow
    bool live_ = false;                  // takes part in the simulation
    bool in_bullet_ = false;
    bool rebuild_ = false;       // shape, mass or mode to redo before the next step
    bool single_shape_ = false;  // the body uses children_[0]'s shape directly
    bool warned_mass_ = false;
    bool warned_lost_ = false;
    bool step_awake_ = false;  // awake when the current step began
    int depth_ = 0;            // ancestors, so parents write their pose first
    // What the Bullet body was last set up with.
    float applied_mass_ = 0.0f;
    float applied_drag_ = 0.0f;
    float applied_angular_drag_ = 0.0f;
    bool applied_gravity_ = true;
    bool applied_kinematic_ = false;
    glm::vec3 applied_center_of_mass_{0.0f};
    glm::vec3 com_offset_{0.0f};  // centre of mass from the origin, object axes, scaled
    // The object's world pose as physics last wrote or followed it.
    glm::vec3 synced_position_{0.0f};
    glm::quat synced_rotation_{1.0f, 0.0f, 0.0f, 0.0f};
    // Before the current step.
    glm::vec3 step_linear_{0.0f};
    glm::vec3 step_angular_{0.0f};
    glm::vec3 step_center_{0.0f};
};

}  // namespace engine
