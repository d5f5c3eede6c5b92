/*
 * Carries state between Rigidbody components and their Bullet bodies. rebuild() places the
 * colliders, chooses the shape and adds the body to the world, going through apply_mode() and then
 * apply_settings(). Around a step, prepare_body() passes on transforms that were moved and
 * write_back() returns the simulated poses. Both rely on the synced pose, the transform as last
 * exchanged, to tell an outside move from Bullet's own. Bullet's frame sits at the centre of mass
 * and the transform at the object's origin, with com_offset_ between them.
 */
#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <string>

#include "platform/core/log.h"
#include "platform/physics/bullet_math.h"
#include "platform/physics/bullet_objects.h"
#include "platform/physics/collider.h"
#include "platform/physics/field_change.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"

// A body's Bullet object: built from its colliders, given its mass, mode and
// settings, and its pose kept in step with its transform both ways.

namespace engine {
namespace {

float damping(float per_second) {
    if (!std::isfinite(per_second) || per_second <= 0.0f) return 0.0f;
    return 1.0f - std::exp(-per_second);
}

bool finite(const btVector3& v) {
    return std::isfinite(v.x()) && std::isfinite(v.y()) && std::isfinite(v.z());
}

bool finite(const glm::vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

bool finite(const glm::quat& q) { return finite(glm::vec3(q.x, q.y, q.z)) && std::isfinite(q.w); }

}  // namespace

void PhysicsWorld::rebuild(Rigidbody& b) {
    // Out of the world while shape, mass and flags change, then added again below, since Bullet
    // works out the broadphase entry and gravity when a body is added.
    take_out(b);
    b.rebuild_ = false;
    const Transform& t = b.transform();
    const glm::vec3 position = t.position();
    const glm::quat rotation = t.rotation();
    // Scaled but not rotated, so it stays valid as the body turns; users multiply it by the
    // current rotation.
    b.com_offset_ = b.center_of_mass * t.lossy_scale();
    const glm::vec3 center = position + rotation * b.com_offset_;
    const glm::quat to_body = glm::inverse(rotation);

    auto place_in_body = [&](Collider& c) {
        const Transform& ct = c.transform();
        // The full matrix applies the scale of the ancestors to the centre too. With an unrotated
        // body centred at x = 5 and a collider centre at x = 7, body_position_ becomes (2, 0, 0).
        const glm::vec3 p = glm::vec3(ct.local_to_world() * glm::vec4(c.center, 1.0f));
        c.body_position_ = to_body * (p - center);
        c.body_rotation_ = glm::normalize(to_body * ct.rotation());
    };
    for (Collider* c : b.children_) place_in_body(*c);
    for (Collider* c : b.satellites_) place_in_body(*c);

    btCompoundShape& compound = *b.compound_;
    while (compound.getNumChildShapes() > 0) {
        compound.removeChildShapeByIndex(compound.getNumChildShapes() - 1);
    }
    const Collider* only = b.children_.size() == 1 ? b.children_[0] : nullptr;
    // A lone collider sitting on the centre of mass needs no compound around it. The absolute
    // value is there because q and -q are the same rotation; the limit allows a turn of about
    // 0.003 radians.
    b.single_shape_ = only && glm::length(only->body_position_) < 1e-5f &&
                      std::abs(only->body_rotation_.w) > 1.0f - 1e-6f;
    if (b.single_shape_) {
        b.body_->setCollisionShape(only->shape_.get());
    } else {
        for (const Collider* c : b.children_) {
            compound.addChildShape(to_bt(c->body_position_, c->body_rotation_), c->shape_.get());
        }
        b.body_->setCollisionShape(b.compound_.get());
    }

    // Must follow the choice of shape, which the inertia is computed from, and come before
    // addRigidBody(), which looks at the static and gravity flags.
    apply_mode(b);
    const btTransform frame = to_bt(center, rotation);
    b.body_->setWorldTransform(frame);
    // Bullet derives a kinematic body's velocity from the difference between these two transforms.
    // Setting both keeps the jump to the new pose from counting as motion.
    b.body_->setInterpolationWorldTransform(frame);
    b.synced_position_ = position;
    b.synced_rotation_ = rotation;
    const bool kinematic = b.applied_kinematic_;
    dynamics_->addRigidBody(b.body_.get(), kinematic ? kKinematic : kDynamic,
                            kinematic ? kMaskKinematic : kMaskDynamic);
    b.in_bullet_ = true;
    // Forced, because Bullet otherwise ignores activate() on kinematic bodies.
    b.body_->activate(true);

    // Placed before they join, so the broadphase sees them where they are.
    place_satellites(b);
    const btTransform& placed = b.body_->getWorldTransform();
    for (Collider* c : b.satellites_) {
        btRigidBody& o = *c->object_;
        // As with the body, a fresh placement must not read as velocity.
        o.setInterpolationWorldTransform(placed * to_bt(c->body_position_, c->body_rotation_));
        // No touches between the colliders of one body.
        if (o.checkCollideWith(b.body_.get())) o.setIgnoreCollisionCheck(b.body_.get(), true);
        // A satellite that is still in the world must not be added a second time.
        if (!c->in_bullet_) {
            const bool trigger = c->built_trigger_;
            dynamics_->addRigidBody(&o, trigger ? kBodyTrigger : kKinematic,
                                    trigger ? kMaskBodyTrigger : kMaskKinematic);
            o.setActivationState(DISABLE_DEACTIVATION);
            c->in_bullet_ = true;
        }
        for (Collider* other : b.satellites_) {
            btRigidBody* other_object = other->object_.get();
            // Bullet's ignore list does not look for duplicates, so the check keeps repeated
            // rebuilds from growing it.
            if (other != c && o.checkCollideWith(other_object)) {
                o.setIgnoreCollisionCheck(other_object, true);
            }
        }
    }
}

void PhysicsWorld::apply_mode(Rigidbody& b) {
    btRigidBody& body = *b.body_;
    b.applied_kinematic_ = b.is_kinematic;
    // Keeps the field as written, even when 1 kg is used in its place below, so an unchanged bad
    // mass does not look like a new edit.
    b.applied_mass_ = b.mass;
    b.applied_center_of_mass_ = b.center_of_mass;
    int flags = body.getCollisionFlags();
    if (b.is_kinematic) {
        // Zero mass gives zero inverse mass, so contacts cannot push a kinematic body.
        body.setMassProps(0.0f, btVector3(0, 0, 0));
        // Kinematic, not static: Bullet then works out its velocity from its moves.
        flags =
            (flags & ~btCollisionObject::CF_STATIC_OBJECT) | btCollisionObject::CF_KINEMATIC_OBJECT;
    } else {
        float mass = b.mass;
        if (!std::isfinite(mass) || mass <= 0.0f) {
            if (!b.warned_mass_) {
                log::write("Rigidbody on " + b.game_object().path() +
                           ": mass must be positive; it moves as 1 kg");
            }
            b.warned_mass_ = true;
            mass = 1.0f;
        }
        btVector3 inertia(0, 0, 0);
        body.getCollisionShape()->calculateLocalInertia(mass, inertia);
        body.setMassProps(mass, inertia);
        flags &= ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT);
    }
    body.setCollisionFlags(flags);
    // setMassProps() changes only the local inertia; the world-space tensor the solver uses is
    // derived from it here.
    body.updateInertiaTensor();
    apply_settings(b);
}

void PhysicsWorld::apply_settings(Rigidbody& b) {
    btRigidBody& body = *b.body_;
    b.applied_drag_ = b.drag;
    b.applied_angular_drag_ = b.angular_drag;
    b.applied_gravity_ = b.use_gravity;
    body.setDamping(damping(b.drag), damping(b.angular_drag));
    // Flag and value go together: without the flag, adding the body to the world would give it the
    // world's gravity again.
    if (b.use_gravity && !b.is_kinematic) {
        body.setFlags(body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        body.setGravity(dynamics_->getGravity());
    } else {
        body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
        body.setGravity(btVector3(0, 0, 0));
    }
}

// Before a step: follow or teleport to the transform, remember the velocities.
void PhysicsWorld::prepare_body(Rigidbody& b) {
    btRigidBody& body = *b.body_;
    const Transform& t = b.transform();
    const glm::vec3 position = t.position();
    const glm::quat rotation = t.rotation();
    // A non-finite transform is not passed on, and the synced pose stays as it was, so the move is
    // picked up once the values are finite again.
    if ((changed_since(position, b.synced_position_) ||
         changed_since(rotation, b.synced_rotation_)) &&
        finite(position) && finite(rotation)) {
        const btTransform frame = to_bt(position + rotation * b.com_offset_, rotation);
        body.setWorldTransform(frame);
        // A kinematic body's velocity comes from the move; a dynamic one keeps its own.
        if (!b.applied_kinematic_) body.setInterpolationWorldTransform(frame);
        body.activate(true);
        b.synced_position_ = position;
        b.synced_rotation_ = rotation;
    }
    // Taken before the solver changes them. Together they give the velocity at any point of the
    // body: linear + angular x (point - centre).
    b.step_linear_ = to_glm(body.getLinearVelocity());
    b.step_angular_ = to_glm(body.getAngularVelocity());
    b.step_center_ = to_glm(body.getWorldTransform().getOrigin());
    b.step_awake_ = body.isActive();
    // Comes after the body's own move, as satellites are placed from its frame.
    if (!b.satellites_.empty()) place_satellites(b);
}

void PhysicsWorld::place_satellites(Rigidbody& b) {
    const btTransform& frame = b.body_->getWorldTransform();
    for (Collider* c : b.satellites_) {
        c->object_->setWorldTransform(frame * to_bt(c->body_position_, c->body_rotation_));
    }
}

void PhysicsWorld::write_back() {
    for (Rigidbody* b : bodies_) {
        // Kinematic bodies are driven by their transforms, so nothing comes back from Bullet for
        // them.
        if (!b->in_bullet_ || b->applied_kinematic_) continue;
        btRigidBody& body = *b->body_;
        // Sleeping bodies do not move; one that fell asleep in this step still did.
        if (!body.isActive() && !b->step_awake_) continue;
        const btTransform& frame = body.getWorldTransform();
        if (!finite(frame.getOrigin()) || !finite(body.getLinearVelocity())) {
            // Blown up (a bad force or velocity): back to where it was, at rest.
            if (!b->warned_lost_) {
                log::write("Rigidbody on " + b->game_object().path() +
                           ": the simulation lost it; put back at rest");
            }
            b->warned_lost_ = true;
            // The transform is not written for a lost body, so it still agrees with the synced
            // pose that Bullet returns to.
            const btTransform back = to_bt(
                b->synced_position_ + b->synced_rotation_ * b->com_offset_, b->synced_rotation_);
            body.setWorldTransform(back);
            body.setInterpolationWorldTransform(back);
            body.setLinearVelocity(btVector3(0, 0, 0));
            body.setAngularVelocity(btVector3(0, 0, 0));
            continue;
        }
        const glm::quat rotation = glm::normalize(to_glm(frame.getRotation()));
        // Undoes the offset added in rebuild(): a centre at (0, 3, 0) with offset (0, 1, 0) and no
        // rotation puts the object at (0, 2, 0).
        const glm::vec3 position = to_glm(frame.getOrigin()) - rotation * b->com_offset_;
        Transform& t = b->transform();
        t.set_position(position);
        t.set_rotation(rotation);
        // What the transform reads back, so the next step's comparison is exact.
        b->synced_position_ = t.position();
        b->synced_rotation_ = t.rotation();
    }
}

}  // namespace engine
