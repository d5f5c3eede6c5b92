/*
 * Wraps one Bullet rigid body behind a component. The body is built with the component, so
 * velocities can be set before it joins the simulation; waking registers it with the world's
 * physics, and destruction takes it out again. Setters write straight to the Bullet body and then
 * activate it, because a sleeping body would not be moved by the step.
 */
#include "platform/physics/rigidbody.h"

#include <btBulletDynamicsCommon.h>

#include <cmath>

#include "platform/core/world.h"
#include "platform/physics/bullet_math.h"
#include "platform/physics/physics_world.h"

namespace engine {

Rigidbody::Rigidbody() : compound_(std::make_unique<btCompoundShape>()) {
    // No motion state is given: poses are copied by the physics world instead. The shape starts
    // empty.
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, compound_.get(),
                                                  btVector3(0, 0, 0));
    body_ = std::make_unique<btRigidBody>(info);
}

// Defined here, where the Bullet types held by unique_ptr are complete.
Rigidbody::~Rigidbody() = default;

void Rigidbody::describe(ClassBuilder<Rigidbody>& c) {
    c.field("mass", &Rigidbody::mass)
        .field("is_kinematic", &Rigidbody::is_kinematic)
        .field("use_gravity", &Rigidbody::use_gravity)
        .field("drag", &Rigidbody::drag)
        .field("angular_drag", &Rigidbody::angular_drag)
        .field("center_of_mass", &Rigidbody::center_of_mass);
}

void Rigidbody::awake() { physics(world()).add(*this); }

void Rigidbody::on_destroy() {
    if (physics_) physics_->remove(*this);
}

glm::vec3 Rigidbody::velocity() const { return to_glm(body_->getLinearVelocity()); }

void Rigidbody::set_velocity(const glm::vec3& velocity) {
    body_->setLinearVelocity(to_bt(velocity));
    body_->activate();
}

glm::vec3 Rigidbody::angular_velocity() const { return to_glm(body_->getAngularVelocity()); }

void Rigidbody::set_angular_velocity(const glm::vec3& velocity) {
    body_->setAngularVelocity(to_bt(velocity));
    body_->activate();
}

void Rigidbody::add_force(const glm::vec3& force) {
    body_->applyCentralForce(to_bt(force));
    body_->activate();
}

// Adds impulse / mass to the velocity: 6 N*s on 2 kg adds 3 m/s. A zero, negative or non-finite
// mass counts as 1 kg.
void Rigidbody::add_impulse(const glm::vec3& impulse) {
    if (is_kinematic) return;
    // From the field, not Bullet's mass: the body may not have joined yet.
    const float m = std::isfinite(mass) && mass > 0.0f ? mass : 1.0f;
    body_->setLinearVelocity(body_->getLinearVelocity() + to_bt(impulse / m));
    body_->activate();
}

void Rigidbody::set_kinematic(bool kinematic) {
    is_kinematic = kinematic;
    // Compared with the applied mode, since code may have written the field directly.
    if (physics_ && live_ && applied_kinematic_ != kinematic) physics_->switch_mode(*this);
}

bool Rigidbody::sleeping() const { return in_bullet_ && !body_->isActive(); }

// Forced, because Bullet's plain activate() ignores static and kinematic bodies.
void Rigidbody::wake_up() { body_->activate(true); }

}  // namespace engine
