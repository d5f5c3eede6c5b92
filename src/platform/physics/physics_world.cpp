#include "platform/physics/physics_world.h"

#include <btBulletDynamicsCommon.h>

#include <cmath>

#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/physics/bullet_blocks.h"
#include "platform/physics/bullet_math.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"

// The world's life and its step. Registration, the bodies' sync, touches and
// queries have files of their own.

namespace engine {

PhysicsWorld& physics(World& world) { return world.service<PhysicsWorld>(); }

// The dynamics world keeps raw pointers to the other four objects, so they must be made before it
// and outlive it.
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
        // With the pointer cleared, a component destroyed later does not call remove() on a
        // physics world that has gone.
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

// Bullet passes the new value on to awake bodies that follow world gravity; apply_settings() reads
// it again whenever a body's settings are applied.
void PhysicsWorld::set_gravity(const glm::vec3& gravity) { dynamics_->setGravity(to_bt(gravity)); }

void PhysicsWorld::prepare_query() {
    // Bullet's own structures must not change while it steps (the vehicle casts then).
    if (structure_dirty_ && !in_step_) {
        update_liveness();
        sync_structure();
    }
}

// ---- The step --------------------------------------------------------------------

void PhysicsWorld::sync_before_step() {
    // The order counts: the first call marks what changed, the second carries it out, and the loop
    // then copies poses into bodies that are really in Bullet. Touches are purged last, when the
    // live_ flags are settled.
    update_liveness();
    sync_structure();
    for (Rigidbody* b : bodies_) {
        if (b->in_bullet_) prepare_body(*b);
    }
    purge_touches();
}

void PhysicsWorld::step(float dt) {
    if (!std::isfinite(dt) || dt <= 0.0f) return;
    sync_before_step();
    // Raycasts made while Bullet steps see the flag and leave the structure alone.
    in_step_ = true;
    // With 0 substeps Bullet advances once by exactly dt, instead of cutting time into fixed
    // slices of its own.
    dynamics_->stepSimulation(dt, 0);
    in_step_ = false;
    // Transforms are written before the handlers run, so these see where the step left things.
    // Delivery comes last because a handler may change the colliders that the touch lists are
    // built from.
    write_back();
    collect_touches(dt);
    deliver();
}

}  // namespace engine
