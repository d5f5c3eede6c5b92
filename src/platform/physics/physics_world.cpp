#include "platform/physics/physics_world.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/physics/bullet_blocks.h"
#include "platform/physics/bullet_math.h"
#include "platform/physics/collider.h"
#include "platform/physics/field_change.h"
#include "platform/physics/rigidbody.h"

namespace engine {
namespace {

// What a Bullet object's user pointer is; other values belong to objects
// someone else added, which touch reports and raycasts leave out.
constexpr int kColliderObject = 0x70687901;  // pointer: Collider
constexpr int kBodyObject = 0x70687902;      // pointer: Rigidbody

// Collision groups. Pairs that meet: dynamic with anything; kinematic with
// triggers; static solids with triggers that move with a body; triggers that
// move with a body with each other and static triggers.
constexpr int kDynamic = 1;
constexpr int kKinematic = 2;
constexpr int kStatic = 4;
constexpr int kBodyTrigger = 8;
constexpr int kStaticTrigger = 16;
constexpr int kMaskDynamic = kDynamic | kKinematic | kStatic | kBodyTrigger | kStaticTrigger;
constexpr int kMaskKinematic = kDynamic | kBodyTrigger | kStaticTrigger;
constexpr int kMaskStatic = kDynamic | kBodyTrigger;
constexpr int kMaskBodyTrigger = kDynamic | kKinematic | kStatic | kBodyTrigger | kStaticTrigger;
constexpr int kMaskStaticTrigger = kDynamic | kKinematic | kBodyTrigger;

// A solid pair starts touching when this close, or closer than it will get
// within the step at the speed it approaches. [Units: m]
constexpr float kTouchSlop = 0.001f;
// Bullet's defaults put slowly rolling bodies to sleep. [Units: m/s, rad/s]
constexpr float kSleepLinear = 0.1f;
constexpr float kSleepAngular = 0.1f;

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

bool less_pair(const Collider* a1, const Collider* b1, const Collider* a2, const Collider* b2) {
    const std::less<const Collider*> less;
    if (a1 != a2) return less(a1, a2);
    return less(b1, b2);
}

int depth_of(const Transform& t) {
    int depth = 0;
    for (const Transform* p = t.parent(); p; p = p->parent()) ++depth;
    return depth;
}

}  // namespace

PhysicsWorld& physics(World& world) { return world.service<PhysicsWorld>(); }

PhysicsWorld::PhysicsWorld(World& world)
    : world_(world),
      configuration_(std::make_unique<btDefaultCollisionConfiguration>()),
      dispatcher_(std::make_unique<btCollisionDispatcher>(configuration_.get())),
      broadphase_(std::make_unique<btDbvtBroadphase>()),
      solver_(std::make_unique<btSequentialImpulseConstraintSolver>()),
      dynamics_(std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(),
                                                          solver_.get(), configuration_.get())) {
    // Referenced here so the pool's installer is linked in with the physics.
    if (!bullet_blocks_installed()) log::write("Bullet runs on the heap without its block pool");
    dynamics_->setGravity(btVector3(0.0f, -9.81f, 0.0f));
    // Only active objects get their bounding boxes refreshed each step; static
    // colliders sleep (see attach) and keep the box they joined with.
    dynamics_->setForceUpdateAllAabbs(false);
    // Room for a busy street's touches, so steps do not grow these as a drive
    // meets more of the city.
    constexpr std::size_t kTouchRoom = 256;
    touching_.reserve(kTouchRoom);
    next_touching_.reserve(kTouchRoom);
    candidates_.reserve(kTouchRoom);
    last_candidates_.reserve(kTouchRoom);
    last_touching_.reserve(kTouchRoom);
    events_.reserve(kTouchRoom);
}

PhysicsWorld::~PhysicsWorld() {
    // The world's objects go first, so nothing is normally left; if something
    // is, take it out of Bullet before Bullet goes.
    for (Collider* c : colliders_) {
        if (c->in_bullet_) dynamics_->removeCollisionObject(c->object_.get());
        c->in_bullet_ = false;
        c->physics_ = nullptr;
    }
    for (Rigidbody* b : bodies_) {
        take_out(*b);
        b->physics_ = nullptr;
    }
}

void PhysicsWorld::install(World& world) {
    // Made by the first body, collider or query: a scene without any (the
    // title screen) never sets up Bullet.
    world.phases().join(FramePhase::physics_step, "physics", [&world](float dt) {
        if (PhysicsWorld* p = world.find_service<PhysicsWorld>()) p->step(dt);
    });
}

glm::vec3 PhysicsWorld::gravity() const { return to_glm(dynamics_->getGravity()); }

void PhysicsWorld::set_gravity(const glm::vec3& gravity) { dynamics_->setGravity(to_bt(gravity)); }

// ---- Registration ------------------------------------------------------------

void PhysicsWorld::add(Rigidbody& body) {
    body.physics_ = this;
    body.slot_ = bodies_.size();
    bodies_.push_back(&body);
    btRigidBody& b = *body.body_;
    b.setUserPointer(&body);
    b.setUserIndex(kBodyObject);
    b.setSleepingThresholds(kSleepLinear, kSleepAngular);
    structure_dirty_ = true;
    // Joins at the next step (or raycast), once every awake of the scene has run.
}

void PhysicsWorld::remove(Rigidbody& body) {
    if (body.live_) release(body);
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
    detach(collider);
    std::erase_if(touching_,
                  [&collider](const Touch& t) { return t.a == &collider || t.b == &collider; });
    last_valid_ = false;
    colliders_[collider.slot_] = colliders_.back();
    colliders_[collider.slot_]->slot_ = collider.slot_;
    colliders_.pop_back();
    collider.physics_ = nullptr;
}

// ---- Keeping Bullet up to date -----------------------------------------------

void PhysicsWorld::sync_before_step() {
    update_liveness();
    sync_structure();
    for (Rigidbody* b : bodies_) {
        if (b->in_bullet_) prepare_body(*b);
    }
    purge_touches();
}

void PhysicsWorld::update_liveness() {
    for (Rigidbody* b : bodies_) {
        const bool want = b->active_and_enabled();
        if (want != b->live_) {
            if (want) {
                b->live_ = true;
                b->rebuild_ = true;
                b->depth_ = depth_of(b->transform());
                order_dirty_ = true;
                mark_subtree(*b);
            } else {
                release(*b);
            }
            continue;
        }
        if (!b->live_) continue;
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
        detach(*c);
        if (c->active_and_enabled()) attach(*c);
    }
    if (order_dirty_) sort_bodies();
    for (Rigidbody* b : bodies_) {
        if (b->live_ && b->rebuild_) rebuild(*b);
    }
    structure_dirty_ = false;
}

void PhysicsWorld::sort_bodies() {
    order_dirty_ = false;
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
    for (Collider* c : std::vector<Collider*>(body.children_)) {
        detach(*c);
        c->resolve_ = true;
    }
    for (Collider* c : std::vector<Collider*>(body.satellites_)) {
        detach(*c);
        c->resolve_ = true;
    }
    body.live_ = false;
    body.rebuild_ = false;
    structure_dirty_ = true;
}

Rigidbody* PhysicsWorld::nearest_live_body(const Collider& collider) const {
    for (const Transform* t = &collider.transform(); t; t = t->parent()) {
        Rigidbody* body = t->game_object().get_component<Rigidbody>();
        if (body && body->physics_ == this && body->live_) return body;
    }
    return nullptr;
}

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
    c.shape_.reset();
    std::string problem;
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
        if (body)
            flags = (flags & ~btCollisionObject::CF_STATIC_OBJECT) |
                    btCollisionObject::CF_KINEMATIC_OBJECT;
        o.setCollisionFlags(flags);
    }
    if (body) {
        c.satellite_ = own_object;
        (own_object ? body->satellites_ : body->children_).push_back(&c);
        take_out(*body);
        body->rebuild_ = true;
        structure_dirty_ = true;
        return;
    }
    const Transform& t = c.transform();
    const glm::vec3 position = glm::vec3(t.local_to_world() * glm::vec4(c.center, 1.0f));
    const btTransform frame = to_bt(position, t.rotation());
    c.object_->setWorldTransform(frame);
    c.object_->setInterpolationWorldTransform(frame);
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
            body->body_->setCollisionShape(body->compound_.get());
            body->single_shape_ = false;
        }
        body->rebuild_ = true;
        structure_dirty_ = true;
    }
    if (c.live_) purge_pending_ = true;
    c.body_ = nullptr;
    c.satellite_ = false;
    c.live_ = false;
}

void PhysicsWorld::take_out(Rigidbody& body) {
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

void PhysicsWorld::rebuild(Rigidbody& b) {
    take_out(b);
    b.rebuild_ = false;
    const Transform& t = b.transform();
    const glm::vec3 position = t.position();
    const glm::quat rotation = t.rotation();
    b.com_offset_ = b.center_of_mass * t.lossy_scale();
    const glm::vec3 center = position + rotation * b.com_offset_;
    const glm::quat to_body = glm::inverse(rotation);

    auto place_in_body = [&](Collider& c) {
        const Transform& ct = c.transform();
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

    apply_mode(b);
    const btTransform frame = to_bt(center, rotation);
    b.body_->setWorldTransform(frame);
    b.body_->setInterpolationWorldTransform(frame);
    b.synced_position_ = position;
    b.synced_rotation_ = rotation;
    const bool kinematic = b.applied_kinematic_;
    dynamics_->addRigidBody(b.body_.get(), kinematic ? kKinematic : kDynamic,
                            kinematic ? kMaskKinematic : kMaskDynamic);
    b.in_bullet_ = true;
    b.body_->activate(true);

    // Placed before they join, so the broadphase sees them where they are.
    place_satellites(b);
    const btTransform& placed = b.body_->getWorldTransform();
    for (Collider* c : b.satellites_) {
        btRigidBody& o = *c->object_;
        o.setInterpolationWorldTransform(placed * to_bt(c->body_position_, c->body_rotation_));
        // No touches between the colliders of one body.
        if (o.checkCollideWith(b.body_.get())) o.setIgnoreCollisionCheck(b.body_.get(), true);
        if (!c->in_bullet_) {
            const bool trigger = c->built_trigger_;
            dynamics_->addRigidBody(&o, trigger ? kBodyTrigger : kKinematic,
                                    trigger ? kMaskBodyTrigger : kMaskKinematic);
            o.setActivationState(DISABLE_DEACTIVATION);
            c->in_bullet_ = true;
        }
        for (Collider* other : b.satellites_) {
            btRigidBody* other_object = other->object_.get();
            if (other != c && o.checkCollideWith(other_object)) {
                o.setIgnoreCollisionCheck(other_object, true);
            }
        }
    }
}

void PhysicsWorld::apply_mode(Rigidbody& b) {
    btRigidBody& body = *b.body_;
    b.applied_kinematic_ = b.is_kinematic;
    b.applied_mass_ = b.mass;
    b.applied_center_of_mass_ = b.center_of_mass;
    int flags = body.getCollisionFlags();
    if (b.is_kinematic) {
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
    body.updateInertiaTensor();
    apply_settings(b);
}

void PhysicsWorld::apply_settings(Rigidbody& b) {
    btRigidBody& body = *b.body_;
    b.applied_drag_ = b.drag;
    b.applied_angular_drag_ = b.angular_drag;
    b.applied_gravity_ = b.use_gravity;
    body.setDamping(damping(b.drag), damping(b.angular_drag));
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
    b.step_linear_ = to_glm(body.getLinearVelocity());
    b.step_angular_ = to_glm(body.getAngularVelocity());
    b.step_center_ = to_glm(body.getWorldTransform().getOrigin());
    b.step_awake_ = body.isActive();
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
            const btTransform back = to_bt(
                b->synced_position_ + b->synced_rotation_ * b->com_offset_, b->synced_rotation_);
            body.setWorldTransform(back);
            body.setInterpolationWorldTransform(back);
            body.setLinearVelocity(btVector3(0, 0, 0));
            body.setAngularVelocity(btVector3(0, 0, 0));
            continue;
        }
        const glm::quat rotation = glm::normalize(to_glm(frame.getRotation()));
        const glm::vec3 position = to_glm(frame.getOrigin()) - rotation * b->com_offset_;
        Transform& t = b->transform();
        t.set_position(position);
        t.set_rotation(rotation);
        // What the transform reads back, so the next step's comparison is exact.
        b->synced_position_ = t.position();
        b->synced_rotation_ = t.rotation();
    }
}

// ---- Touches -------------------------------------------------------------------

Collider* PhysicsWorld::collider_of(const btCollisionObject* object, int child) {
    switch (object->getUserIndex()) {
        case kColliderObject:
            return static_cast<Collider*>(object->getUserPointer());
        case kBodyObject: {
            const std::vector<Collider*>& children =
                static_cast<const Rigidbody*>(object->getUserPointer())->children_;
            // One collider may be the body's shape itself, whatever the index says.
            if (children.size() == 1) return children[0];
            if (child < 0 || static_cast<std::size_t>(child) >= children.size()) return nullptr;
            return children[static_cast<std::size_t>(child)];
        }
        default:
            return nullptr;
    }
}

std::size_t PhysicsWorld::parts_of(const btCollisionObject* object) {
    if (object->getUserIndex() != kBodyObject) return 1;
    return static_cast<const Rigidbody*>(object->getUserPointer())->children_.size();
}

// Of the collider's body at `point`, as it moved before the step; kinematic
// bodies move as Bullet worked out from the step's move.
glm::vec3 PhysicsWorld::velocity_at(const Collider& c, const glm::vec3& point) {
    const Rigidbody* b = c.body_;
    if (!b) return glm::vec3(0.0f);
    glm::vec3 linear = b->step_linear_;
    glm::vec3 angular = b->step_angular_;
    if (b->applied_kinematic_) {
        linear = to_glm(b->body_->getLinearVelocity());
        angular = to_glm(b->body_->getAngularVelocity());
    }
    return linear + glm::cross(angular, point - b->step_center_);
}

void PhysicsWorld::collect_touches(float dt) {
    candidates_.clear();
    const int manifolds = dispatcher_->getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        const btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
        const int points = m->getNumContacts();
        if (points == 0) continue;
        const btCollisionObject* o0 = m->getBody0();
        const btCollisionObject* o1 = m->getBody1();
        Collider* last0 = nullptr;
        Collider* last1 = nullptr;
        // Most objects are one collider; only compound bodies need each point's child.
        const int per_point = parts_of(o0) > 1 || parts_of(o1) > 1 ? points : 1;
        for (int k = 0; k < per_point; ++k) {
            const btManifoldPoint& p = m->getContactPoint(k);
            Collider* c0 = collider_of(o0, p.m_index0);
            Collider* c1 = collider_of(o1, p.m_index1);
            if (!c0 || !c1 || (c0 == last0 && c1 == last1)) continue;
            last0 = c0;
            last1 = c1;
            if (c0 == c1 || (c0->body_ && c0->body_ == c1->body_)) continue;
            const bool first0 = std::less<const Collider*>()(c0, c1);
            candidates_.push_back({first0 ? c0 : c1, first0 ? c1 : c0, m});
        }
    }
    events_.clear();

    // Bullet keeps its manifolds in order from step to step, so mostly these
    // are last step's pairs in last step's order; then nothing ended, and only
    // the pairs not touching yet need a look.
    const std::size_t n = candidates_.size();
    bool same = last_valid_ && n == last_candidates_.size();
    for (std::size_t i = 0; same && i < n; ++i) {
        same =
            candidates_[i].a == last_candidates_[i].a && candidates_[i].b == last_candidates_[i].b;
    }
    if (same) {
        bool started = false;
        for (std::size_t i = 0; i < n && !started; ++i) {
            glm::vec3 point(0.0f);
            glm::vec3 velocity(0.0f);
            started = !last_touching_[i] &&
                      starts_touching(&candidates_[i], &candidates_[i] + 1, dt, point, velocity);
        }
        if (!started) return;
    }
    last_candidates_ = candidates_;
    last_valid_ = true;
    std::sort(candidates_.begin(), candidates_.end(),
              [](const Candidate& x, const Candidate& y) { return less_pair(x.a, x.b, y.a, y.b); });
    merge_touches(dt);
    last_touching_.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        const Candidate& c = last_candidates_[i];
        const auto found = std::lower_bound(
            touching_.begin(), touching_.end(), c,
            [](const Touch& t, const Candidate& x) { return less_pair(t.a, t.b, x.a, x.b); });
        last_touching_[i] = found != touching_.end() && found->a == c.a && found->b == c.b;
    }
}

// Both lists sorted by pair: starts and ends found in one walk; in steady
// state nothing moves.
void PhysicsWorld::merge_touches(float dt) {
    next_touching_.clear();  // the touches that start now
    bool any_ended = false;
    const std::size_t n = candidates_.size();
    const std::size_t m = touching_.size();
    std::size_t j = 0;
    auto end_touch = [this, &any_ended](Touch& ended) {
        if (ended.trigger) {
            events_.push_back({EventKind::trigger_exit, std::move(ended.hold_a),
                               std::move(ended.hold_b), glm::vec3(0.0f), glm::vec3(0.0f)});
        }
        ended.a = nullptr;  // dropped below
        any_ended = true;
    };
    for (std::size_t i = 0; i < n;) {
        const Candidate& c = candidates_[i];
        std::size_t run_end = i + 1;
        while (run_end < n && candidates_[run_end].a == c.a && candidates_[run_end].b == c.b) {
            ++run_end;
        }
        while (j < m && less_pair(touching_[j].a, touching_[j].b, c.a, c.b))
            end_touch(touching_[j++]);
        if (j < m && touching_[j].a == c.a && touching_[j].b == c.b) {
            ++j;  // still touching
        } else {
            glm::vec3 point(0.0f);
            glm::vec3 velocity(0.0f);
            if (starts_touching(&c, &candidates_[0] + run_end, dt, point, velocity)) {
                Touch touch{c.a, c.b, c.a->handle_as<Collider>(), c.b->handle_as<Collider>(),
                            c.a->built_trigger_ || c.b->built_trigger_};
                events_.push_back(
                    {touch.trigger ? EventKind::trigger_enter : EventKind::collision_enter,
                     touch.hold_a, touch.hold_b, point, velocity});
                next_touching_.push_back(std::move(touch));
            }
        }
        i = run_end;
    }
    while (j < m) end_touch(touching_[j++]);
    if (any_ended) std::erase_if(touching_, [](const Touch& t) { return t.a == nullptr; });
    if (!next_touching_.empty()) {
        for (Touch& t : next_touching_) touching_.push_back(std::move(t));
        next_touching_.clear();
        std::sort(touching_.begin(), touching_.end(),
                  [](const Touch& x, const Touch& y) { return less_pair(x.a, x.b, y.a, y.b); });
    }
}

// Whether a pair not touching before has started to: a trigger once the
// shapes overlap; solids once they are about to meet within this step (the
// solver acted on them). The deepest such point is the one reported.
bool PhysicsWorld::starts_touching(const Candidate* first, const Candidate* last, float dt,
                                   glm::vec3& point, glm::vec3& velocity_a_minus_b) const {
    const Collider* a = first->a;
    const Collider* b = first->b;
    const bool trigger = a->built_trigger_ || b->built_trigger_;
    float best = std::numeric_limits<float>::infinity();
    for (const Candidate* c = first; c != last; ++c) {
        const btPersistentManifold& m = *c->manifold;
        for (int k = 0; k < m.getNumContacts(); ++k) {
            const btManifoldPoint& p = m.getContactPoint(k);
            const Collider* c0 = collider_of(m.getBody0(), p.m_index0);
            const Collider* c1 = collider_of(m.getBody1(), p.m_index1);
            const bool forward = c0 == a && c1 == b;
            if (!forward && !(c0 == b && c1 == a)) continue;
            const float distance = p.getDistance();
            if (distance >= best) continue;
            const glm::vec3 at =
                0.5f * (to_glm(p.getPositionWorldOnA()) + to_glm(p.getPositionWorldOnB()));
            if (trigger) {
                if (distance > 0.0f) continue;
                best = distance;
                point = at;
                velocity_a_minus_b = glm::vec3(0.0f);
                continue;
            }
            // The normal points from body 1 to body 0.
            const glm::vec3 relative = velocity_at(*c0, at) - velocity_at(*c1, at);
            const float approach = -glm::dot(relative, to_glm(p.m_normalWorldOnB));
            if (distance > kTouchSlop && approach * dt < distance) continue;
            best = distance;
            point = at;
            velocity_a_minus_b = forward ? relative : -relative;
        }
    }
    return std::isfinite(best);
}

void PhysicsWorld::touching(const Rigidbody& body, std::vector<Collider*>& out) const {
    for (const Touch& t : touching_) {
        if (t.trigger || !receiving(t.hold_a) || !receiving(t.hold_b)) continue;
        if (t.a->body_ == &body) out.push_back(t.b);
        if (t.b->body_ == &body) out.push_back(t.a);
    }
}

bool PhysicsWorld::receiving(const Handle<Collider>& collider) {
    const Collider* c = collider.get();
    return c && c->physics_ && c->live_ && c->active_and_enabled();
}

void PhysicsWorld::deliver() {
    for (const Event& e : events_) {
        for (int side = 0; side < 2; ++side) {
            const Handle<Collider>& self = side == 0 ? e.a : e.b;
            const Handle<Collider>& other = side == 0 ? e.b : e.a;
            // To the collider's object, then to its body's object if that is another one.
            for (int target = 0; target < 2; ++target) {
                // A callback may have disabled or destroyed either side.
                if (!receiving(self) || !receiving(other)) break;
                Collider& me = *self.get();
                Collider& them = *other.get();
                GameObject* to = &me.game_object();
                if (target == 1) {
                    if (!me.body_ || &me.body_->game_object() == to || !me.report_to_body) break;
                    to = &me.body_->game_object();
                }
                switch (e.kind) {
                    case EventKind::trigger_enter:
                        world_.send_trigger_enter(*to, them);
                        break;
                    case EventKind::trigger_exit:
                        world_.send_trigger_exit(*to, them);
                        break;
                    case EventKind::collision_enter: {
                        Collision hit;
                        hit.collider = &them;
                        hit.rigidbody = them.body_;
                        hit.game_object = &them.game_object();
                        hit.relative_velocity =
                            side == 0 ? -e.velocity_a_minus_b : e.velocity_a_minus_b;
                        hit.relative_speed = glm::length(hit.relative_velocity);
                        hit.point = e.point;
                        world_.send_collision_enter(*to, hit);
                        break;
                    }
                }
            }
        }
    }
}

void PhysicsWorld::purge_touches() {
    if (!purge_pending_) return;
    purge_pending_ = false;
    last_valid_ = false;  // the next step compares afresh
    // Gone or out of the simulation: the touch ends without a report.
    std::erase_if(touching_, [](const Touch& t) {
        const Collider* a = t.hold_a.get();
        const Collider* b = t.hold_b.get();
        return !a || !b || !a->live_ || !b->live_;
    });
}

// ---- Raycasts ------------------------------------------------------------------

namespace {

struct RayCallback final : btCollisionWorld::ClosestRayResultCallback {
    RayCallback(const btVector3& from, const btVector3& to, bool triggers, const Rigidbody* skip)
        : ClosestRayResultCallback(from, to), hit_triggers(triggers), ignore(skip) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        if (!ClosestRayResultCallback::needsCollision(proxy)) return false;
        const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        const int kind = object->getUserIndex();
        if (kind != kColliderObject && kind != kBodyObject) return false;
        if (!hit_triggers && !object->hasContactResponse()) return false;
        if (!ignore) return true;
        if (kind == kBodyObject) return object->getUserPointer() != ignore;
        return static_cast<const Collider*>(object->getUserPointer())->attached_rigidbody() !=
               ignore;
    }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool world_normal) override {
        // Bullet only reports hits nearer than the nearest so far.
        child = result.m_localShapeInfo ? result.m_localShapeInfo->m_triangleIndex : -1;
        return ClosestRayResultCallback::addSingleResult(result, world_normal);
    }

    bool hit_triggers;
    const Rigidbody* ignore;
    int child = -1;
};

}  // namespace

std::optional<RaycastHit> PhysicsWorld::raycast(const glm::vec3& from, const glm::vec3& direction,
                                                float max_distance, bool hit_triggers,
                                                const Rigidbody* ignore) {
    // Bullet's own structures must not change while it steps (the vehicle casts then).
    if (structure_dirty_ && !in_step_) {
        update_liveness();
        sync_structure();
    }
    const float length = glm::length(direction);
    if (!finite(from) || !std::isfinite(length) || length < 1e-6f || !(max_distance > 0.0f)) {
        return std::nullopt;
    }
    const float reach = std::min(max_distance, 1e6f);
    const glm::vec3 unit = direction / length;
    const btVector3 start = to_bt(from);
    const btVector3 end = to_bt(from + unit * reach);
    RayCallback callback(start, end, hit_triggers, ignore);
    dynamics_->rayTest(start, end, callback);
    if (!callback.hasHit()) return std::nullopt;
    Collider* collider = collider_of(callback.m_collisionObject, callback.child);
    if (!collider) return std::nullopt;
    RaycastHit hit;
    hit.distance = callback.m_closestHitFraction * reach;
    hit.point = from + unit * hit.distance;
    hit.normal = glm::normalize(to_glm(callback.m_hitNormalWorld));
    hit.collider = collider;
    return hit;
}

// ---- The step --------------------------------------------------------------------

void PhysicsWorld::step(float dt) {
    if (!std::isfinite(dt) || dt <= 0.0f) return;
    sync_before_step();
    in_step_ = true;
    dynamics_->stepSimulation(dt, 0);
    in_step_ = false;
    write_back();
    collect_touches(dt);
    deliver();
}

}  // namespace engine
