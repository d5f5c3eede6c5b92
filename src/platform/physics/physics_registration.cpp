/*
 * Decides what stands in Bullet for the game's active colliders and bodies. Adding, removing and
 * the scan in update_liveness mostly set flags; sync_structure then acts on them, re-attaching
 * marked colliders, sorting bodies by depth and last rebuilding bodies, because attaching or
 * detaching takes a body out and asks for its rebuild. An attached collider is part of its body's
 * own shape (children_), a separate object tied to a body (satellites_), or a static object with
 * no body. The lookups at the end lead from a Bullet object back to its collider.
 */
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/core/log.h"
#include "platform/physics/bullet_math.h"
#include "platform/physics/bullet_objects.h"
#include "platform/physics/collider.h"
#include "platform/physics/field_change.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"

// Which colliders and bodies are in Bullet: joining, leaving, turning on and
// off, and each collider finding the body it moves with.

namespace engine {
namespace {

// Bullet's defaults put slowly rolling bodies to sleep. [Units: m/s, rad/s]
constexpr float kSleepLinear = 0.1f;
constexpr float kSleepAngular = 0.1f;

// Counts ancestors: a root gives 0, its grandchild 2. sort_bodies uses this to put parents ahead
// of the bodies below them.
int depth_of(const Transform& t) {
    int depth = 0;
    for (const Transform* p = t.parent(); p; p = p->parent()) ++depth;
    return depth;
}

}  // namespace

// ---- Registration ------------------------------------------------------------

void PhysicsWorld::add(Rigidbody& body) {
    body.physics_ = this;
    // slot_ is the index in bodies_, so remove() needs no search; whatever moves a body in the
    // list must update it.
    body.slot_ = bodies_.size();
    bodies_.push_back(&body);
    btRigidBody& b = *body.body_;
    b.setUserPointer(&body);
    // collider_of casts the user pointer according to this index, so the two must agree.
    b.setUserIndex(kBodyObject);
    b.setSleepingThresholds(kSleepLinear, kSleepAngular);
    structure_dirty_ = true;
    // Joins at the next step (or raycast), once every awake of the scene has run.
}

void PhysicsWorld::remove(Rigidbody& body) {
    if (body.live_) release(body);
    // The last body fills the gap, which can break the depth order, hence order_dirty_. Removing
    // the last body itself just writes it over itself.
    bodies_[body.slot_] = bodies_.back();
    bodies_[body.slot_]->slot_ = body.slot_;
    bodies_.pop_back();
    order_dirty_ = true;
    body.physics_ = nullptr;
}

void PhysicsWorld::add(Collider& collider) {
    collider.physics_ = this;
    collider.slot_ = colliders_.size();
    colliders_.push_back(&collider);
    collider.resolve_ = true;
    structure_dirty_ = true;
}

void PhysicsWorld::remove(Collider& collider) {
    // Must come before the touches are erased: detach reads them to wake the bodies resting on
    // this collider.
    detach(collider);
    std::erase_if(touching_,
                  [&collider](const Touch& t) { return t.a == &collider || t.b == &collider; });
    // The previous step's candidates hold raw pointers too; a new collider at the same address
    // could pass for this one.
    last_valid_ = false;
    colliders_[collider.slot_] = colliders_.back();
    colliders_[collider.slot_]->slot_ = collider.slot_;
    colliders_.pop_back();
    collider.physics_ = nullptr;
}

// ---- Keeping Bullet up to date -----------------------------------------------

void PhysicsWorld::update_liveness() {
    for (Rigidbody* b : bodies_) {
        const bool want = b->active_and_enabled();
        if (want != b->live_) {
            if (want) {
                b->live_ = true;
                b->rebuild_ = true;
                b->depth_ = depth_of(b->transform());
                order_dirty_ = true;
                // Colliders below may be static or belong to a body higher up; they have to look
                // again and find this one.
                mark_subtree(*b);
            } else {
                release(*b);
            }
            continue;
        }
        if (!b->live_) continue;
        // A mode, mass or centre change goes through a rebuild; drag and gravity alone are applied
        // to the body as it stands.
        if (b->is_kinematic != b->applied_kinematic_) {
            switch_mode(*b);
        } else if (changed_since(b->mass, b->applied_mass_) ||
                   changed_since(b->center_of_mass, b->applied_center_of_mass_)) {
            b->rebuild_ = true;
            structure_dirty_ = true;
        } else if (changed_since(b->drag, b->applied_drag_) ||
                   changed_since(b->angular_drag, b->applied_angular_drag_) ||
                   b->use_gravity != b->applied_gravity_) {
            apply_settings(*b);
        }
    }
    for (Collider* c : colliders_) {
        const bool want = c->active_and_enabled();
        bool redo;
        if (!want) {
            redo = c->live_;
        } else if (c->live_) {
            redo = c->shape_stale();
        } else {
            // A collider that failed is not tried again each step, only once its shape is stale;
            // one that has not failed is attached as soon as it is active.
            redo = !c->failed_ || c->shape_stale();
        }
        if (redo) {
            c->resolve_ = true;
            structure_dirty_ = true;
        }
    }
}

void PhysicsWorld::sync_structure() {
    if (!structure_dirty_) return;
    structure_dirty_ = false;
    for (Collider* c : colliders_) {
        if (!c->resolve_) continue;
        c->resolve_ = false;
        // Does nothing for a collider that was never attached, so newcomers and stale ones take
        // the same path.
        detach(*c);
        if (c->active_and_enabled()) attach(*c);
    }
    if (order_dirty_) sort_bodies();
    for (Rigidbody* b : bodies_) {
        if (b->live_ && b->rebuild_) rebuild(*b);
    }
    // attach and detach raised the flag again, but the loop above has already served those
    // rebuilds; left set, it would cause a needless second pass.
    structure_dirty_ = false;
}

void PhysicsWorld::sort_bodies() {
    order_dirty_ = false;
    // Stable, so bodies of equal depth keep their relative order. Every slot_ is renumbered
    // afterwards.
    std::stable_sort(bodies_.begin(), bodies_.end(),
                     [](const Rigidbody* x, const Rigidbody* y) { return x->depth_ < y->depth_; });
    for (std::size_t i = 0; i < bodies_.size(); ++i) bodies_[i]->slot_ = i;
}

void PhysicsWorld::mark_subtree(Rigidbody& body) {
    for (Collider* c : body.game_object().get_components_in_children<Collider>()) {
        if (c->physics_ == this) c->resolve_ = true;
    }
    structure_dirty_ = true;
}

// Out of the simulation; its colliders find another body or turn static.
void PhysicsWorld::release(Rigidbody& body) {
    take_out(body);
    // Walks a copy, since detach erases from the body's own list.
    for (Collider* c : std::vector<Collider*>(body.children_)) {
        detach(*c);
        c->resolve_ = true;
    }
    for (Collider* c : std::vector<Collider*>(body.satellites_)) {
        detach(*c);
        c->resolve_ = true;
    }
    body.live_ = false;
    // Cleared after the loops because each detach asks for a rebuild.
    body.rebuild_ = false;
    structure_dirty_ = true;
}

// Starts at the collider's own object and climbs. A body that is not live is passed over, so a
// collider under a disabled body joins the next live one above, or gets null and becomes static.
Rigidbody* PhysicsWorld::nearest_live_body(const Collider& collider) const {
    for (const Transform* t = &collider.transform(); t; t = t->parent()) {
        Rigidbody* body = t->game_object().get_component<Rigidbody>();
        if (body && body->physics_ == this && body->live_) return body;
    }
    return nullptr;
}

// Expects the collider to be detached: it replaces object_, which Bullet must no longer hold. On
// failure live_ stays false, and the warning is logged once until an attach succeeds.
void PhysicsWorld::attach(Collider& c) {
    Rigidbody* body = nearest_live_body(c);
    auto where = [&c] {
        const ClassInfo* info = c.class_info();
        return (info ? info->name : std::string("Collider")) + " on " + c.game_object().path();
    };
    if (c.is_mesh() && body && !body->is_kinematic) {
        if (!c.warned_) {
            log::write(where() + ": a triangle mesh cannot move with the dynamic Rigidbody on " +
                       body->game_object().path() + "; it does not collide");
        }
        c.warned_ = true;
        c.failed_ = true;
        c.built_trigger_ = c.is_trigger;
        c.built_center_ = c.center;
        return;
    }

    // A fresh shape at the object's present scale: nothing in Bullet uses the old one.
    c.object_.reset();
    // Goes after the object, which points at this shape.
    c.shape_.reset();
    std::string problem;
    // A mirrored scale of (-2, 1, 1) is built as (2, 1, 1).
    c.shape_ = c.make_shape(glm::abs(c.transform().lossy_scale()), problem);
    c.built_trigger_ = c.is_trigger;
    c.built_center_ = c.center;
    if (!c.shape_) {
        if (!c.warned_) log::write(where() + ": " + problem + "; it does not collide");
        c.warned_ = true;
        c.failed_ = true;
        return;
    }
    c.failed_ = false;
    c.warned_ = false;
    c.live_ = true;
    c.body_ = body;

    // The no-response flag covers a whole Bullet object, so a trigger inside the body's shape
    // would stop the entire body from colliding. A mesh with a body gets here only if that body is
    // kinematic.
    const bool own_object = !body || c.is_trigger || c.is_mesh();
    if (own_object) {
        btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, c.shape_.get(),
                                                      btVector3(0, 0, 0));
        c.object_ = std::make_unique<btRigidBody>(info);
        btRigidBody& o = *c.object_;
        o.setUserPointer(&c);
        o.setUserIndex(kColliderObject);
        int flags = o.getCollisionFlags();
        if (c.is_trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
        // Zero mass made the object static; one tied to a body moves, so it is marked kinematic
        // instead.
        if (body)
            flags = (flags & ~btCollisionObject::CF_STATIC_OBJECT) |
                    btCollisionObject::CF_KINEMATIC_OBJECT;
        o.setCollisionFlags(flags);
    }
    if (body) {
        c.satellite_ = own_object;
        (own_object ? body->satellites_ : body->children_).push_back(&c);
        // Out of Bullet while its parts change; the rebuild at the end of sync_structure follows.
        take_out(*body);
        body->rebuild_ = true;
        structure_dirty_ = true;
        return;
    }
    const Transform& t = c.transform();
    // The centre is scaled with the object: at (5, 0, 0), unrotated with scale 2, a centre of (0,
    // 1, 0) lands at (5, 2, 0).
    const glm::vec3 position = glm::vec3(t.local_to_world() * glm::vec4(c.center, 1.0f));
    const btTransform frame = to_bt(position, t.rotation());
    c.object_->setWorldTransform(frame);
    c.object_->setInterpolationWorldTransform(frame);
    // The pose must be set by now, as Bullet computes the bounding box on joining.
    dynamics_->addRigidBody(c.object_.get(), c.is_trigger ? kStaticTrigger : kStatic,
                            c.is_trigger ? kMaskStaticTrigger : kMaskStatic);
    // A static collider keeps the pose it joined with, so its box never needs
    // refreshing; asleep, Bullet leaves it alone (it still meets awake bodies).
    c.object_->setActivationState(ISLAND_SLEEPING);
    c.in_bullet_ = true;
}

void PhysicsWorld::detach(Collider& c) {
    if (c.live_) {
        // Bodies asleep on it would float on where it was.
        for (const Touch& t : touching_) {
            if (t.a != &c && t.b != &c) continue;
            const Collider* other = t.a == &c ? t.b : t.a;
            if (other->body_) other->body_->body_->activate(true);
        }
    }
    if (c.in_bullet_) dynamics_->removeCollisionObject(c.object_.get());
    c.in_bullet_ = false;
    if (Rigidbody* body = c.body_) {
        take_out(*body);
        std::vector<Collider*>& list = c.satellite_ ? body->satellites_ : body->children_;
        const auto found = std::find(list.begin(), list.end(), &c);
        if (found != list.end()) list.erase(found);
        if (c.satellite_) {
            // The body's other satellites keep no pointer to an object about to go.
            for (Collider* other : body->satellites_) {
                other->object_->setIgnoreCollisionCheck(c.object_.get(), false);
            }
        } else {
            // The compound may hold this collider's shape; empty it until the rebuild.
            while (body->compound_->getNumChildShapes() > 0) {
                body->compound_->removeChildShapeByIndex(body->compound_->getNumChildShapes() - 1);
            }
            // The body may have been using the collider's shape directly; pointing it at the
            // emptied compound drops that pointer.
            body->body_->setCollisionShape(body->compound_.get());
            body->single_shape_ = false;
        }
        body->rebuild_ = true;
        structure_dirty_ = true;
    }
    // purge_touches runs after sync_structure, so a collider re-attached in the same pass is live
    // again and keeps its touches, without a second enter event.
    if (c.live_) purge_pending_ = true;
    c.body_ = nullptr;
    c.satellite_ = false;
    // object_ and shape_ stay allocated until attach replaces them.
    c.live_ = false;
}

void PhysicsWorld::take_out(Rigidbody& body) {
    // Lets several colliders of one body each call this during a sync.
    if (!body.in_bullet_) return;
    dynamics_->removeRigidBody(body.body_.get());
    body.in_bullet_ = false;
}

void PhysicsWorld::switch_mode(Rigidbody& body) {
    take_out(body);
    body.rebuild_ = true;
    // Triangle meshes below it join or leave with the mode.
    mark_subtree(body);
}

// ---- What a Bullet object stands for ------------------------------------------

Collider* PhysicsWorld::collider_of(const btCollisionObject* object, int child) {
    switch (object->getUserIndex()) {
        case kColliderObject:
            return static_cast<Collider*>(object->getUserPointer());
        case kBodyObject: {
            const std::vector<Collider*>& children =
                static_cast<const Rigidbody*>(object->getUserPointer())->children_;
            // One collider may be the body's shape itself, whatever the index says.
            if (children.size() == 1) return children[0];
            // The child index is a position in children_, so the compound's shapes must follow
            // that order. A negative or too large index gives null, which collect_touches skips.
            if (child < 0 || static_cast<std::size_t>(child) >= children.size()) return nullptr;
            return children[static_cast<std::size_t>(child)];
        }
        default:
            return nullptr;
    }
}

// Tells collect_touches whether one contact point can speak for the whole manifold; above 1, each
// point's child must be looked up. A body with only satellites gives 0.
std::size_t PhysicsWorld::parts_of(const btCollisionObject* object) {
    if (object->getUserIndex() != kBodyObject) return 1;
    return static_cast<const Rigidbody*>(object->getUserPointer())->children_.size();
}

}  // namespace engine
