/*
 * Keeps limb bodies switched off while they follow the animation, then links them with Bullet
 * constraints once one turns dynamic. awake() switches bodies and colliders off, start() gathers
 * the handles, and fixed_update() polls them until join() builds the constraints from the current
 * pose. Joining happens once, even if it yields no constraint. This component owns the
 * constraints, and release() takes them out of the Bullet world before freeing them.
 */
#include "platform/character/ragdoll.h"

#include <btBulletDynamicsCommon.h>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/physics/bullet_math.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"

namespace engine {
namespace {

// The Bullet body's frame as the body's transform says now (its origin is
// the centre of mass); Bullet's own copy of a kinematic pose lags a step.
btTransform body_frame(const Rigidbody& body) {
    // center_of_mass is an offset in the body's own axes, so it is rotated before being added to
    // the position.
    const Transform& t = body.transform();
    return btTransform(to_bt(t.rotation()),
                       to_bt(t.position() + t.rotation() * body.center_of_mass));
}

btTransform world_pose(const Transform& t, const glm::quat& axes) {
    return btTransform(to_bt(t.rotation() * axes), to_bt(t.position()));
}

}  // namespace

void RagdollJoint::describe(ClassBuilder<RagdollJoint>& c) {
    c.field("connected", &RagdollJoint::connected)
        .field("kind", &RagdollJoint::kind)
        .field("swing", &RagdollJoint::swing)
        .field("twist", &RagdollJoint::twist)
        .field("low", &RagdollJoint::low)
        .field("high", &RagdollJoint::high);
}

void Ragdoll::describe(ClassBuilder<Ragdoll>& c) { c.field("root", &Ragdoll::root); }

void Ragdoll::awake() {
    if (!root) return;
    for (Rigidbody* body : root->get_components_in_children<Rigidbody>()) {
        body->is_kinematic = true;
        body->set_enabled(false);
    }
    for (Collider* collider : root->get_components_in_children<Collider>()) {
        collider->set_enabled(false);
    }
}

Ragdoll::Ragdoll() = default;
// Defined here, where Bullet's header makes btTypedConstraint a complete type; the unique_ptrs in
// the header see only a forward declaration and could not delete it.
Ragdoll::~Ragdoll() = default;

void Ragdoll::start() {
    if (!root) return;
    for (Rigidbody* body : root->get_components_in_children<Rigidbody>()) {
        limbs_.push_back(body->handle_as<Rigidbody>());
    }
}

void Ragdoll::fixed_update() {
    if (tried_) return;
    for (const Handle<Rigidbody>& body : limbs_) {
        // One dynamic limb is enough to switch on all the bodies, which happens before join() uses
        // them. The other limbs' kinematic flags and all colliders are left as they are.
        if (body && !body->is_kinematic) {
            for (const Handle<Rigidbody>& limb : limbs_) {
                if (limb) limb->set_enabled(true);
            }
            join();
            return;
        }
    }
}

void Ragdoll::join() {
    tried_ = true;
    btDiscreteDynamicsWorld* bullet = physics(world()).bullet();
    // Searches below this component's own object, not below root, which is where the watched
    // bodies come from.
    for (RagdollJoint* joint : game_object().get_components_in_children<RagdollJoint>()) {
        Rigidbody* limb = joint->get_component<Rigidbody>();
        Rigidbody* parent =
            joint->connected ? joint->connected->get_component<Rigidbody>() : nullptr;
        // A joint without two distinct bodies is logged and skipped; the rest are still made.
        if (!limb || !parent || limb == parent) {
            log::write("Ragdoll: " + joint->game_object().path() + " has no bodies to join");
            continue;
        }
        // The joint frame's X axis runs down the limb (for the cone's twist),
        // its Z axis along the limb's X (the hinge's axis).
        const bool hinge = joint->kind == "hinge";
        // Turning 90 degrees about Y carries the frame's Z onto the limb's +X; turning -90 about Z
        // carries its X onto the limb's -Y.
        const glm::quat axes = hinge ? glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0))
                                     : glm::angleAxis(glm::radians(-90.0f), glm::vec3(0, 0, 1));
        const btTransform joint_world = world_pose(joint->transform(), axes);
        // Both frames describe the same world pose, so the constraint starts without pulling.
        // Unrotated, with mass centres at heights 1.0 and 0.7 and the joint at 0.9, the offsets
        // are -0.1 and +0.2.
        const btTransform in_parent = body_frame(*parent).inverse() * joint_world;
        const btTransform in_limb = body_frame(*limb).inverse() * joint_world;
        std::unique_ptr<btTypedConstraint> constraint;
        if (hinge) {
            auto h = std::make_unique<btHingeConstraint>(*parent->bullet_body(),
                                                         *limb->bullet_body(), in_parent, in_limb);
            h->setLimit(glm::radians(joint->low), glm::radians(joint->high));
            constraint = std::move(h);
        } else {
            auto cone = std::make_unique<btConeTwistConstraint>(
                *parent->bullet_body(), *limb->bullet_body(), in_parent, in_limb);
            cone->setLimit(glm::radians(joint->swing), glm::radians(joint->swing),
                           glm::radians(joint->twist));
            constraint = std::move(cone);
        }
        // Joined limbs do not collide with each other.
        bullet->addConstraint(constraint.get(), true);
        // Bullet holds only the raw pointer; moving the unique_ptr leaves the constraint at the
        // same address.
        constraints_.push_back(std::move(constraint));
    }
}

void Ragdoll::release() {
    btDiscreteDynamicsWorld* bullet = physics(world()).bullet();
    // Removal comes before clear(), or Bullet would be left with pointers to freed constraints.
    for (auto& constraint : constraints_) bullet->removeConstraint(constraint.get());
    constraints_.clear();
}

void Ragdoll::on_destroy() { release(); }

}  // namespace engine
