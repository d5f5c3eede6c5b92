#pragma once

#include <glm/vec3.hpp>
#include <memory>
#include <vector>

#include "platform/core/handle.h"

class btBroadphaseInterface;
class btCollisionDispatcher;
class btCollisionObject;
class btDefaultCollisionConfiguration;
class btDiscreteDynamicsWorld;
class btPersistentManifold;
class btSequentialImpulseConstraintSolver;

namespace engine {

class Collider;
class Rigidbody;
class World;

// One world's physics: a Bullet world (gravity -9.81 on Y) holding the
// colliders and rigidbodies of the World's objects. A World service: get it
// with physics(world).
//
// A step, in order: bodies and colliders that joined, left or changed are
// brought up to date; kinematic bodies take their transform's pose, dynamic
// ones moved by code are put where their transform says; Bullet steps once;
// moving dynamic bodies write their pose into their transforms; then the
// touches that started and ended are delivered.
//
// Touch reports, after the whole step, to each side's object and to its
// rigidbody's object when that is another one (unless the collider says not):
//   a pair with a trigger:  on_trigger_enter(other) when it starts overlapping,
//                           on_trigger_exit(other) when it stops;
//   a solid pair:           on_collision_enter(Collision) when it starts touching,
//                           with the velocities at the contact point from before
//                           the step (see Collision).
// A solid pair starts touching when Bullet finds the shapes within a millimetre
// or closer than they would come in the step at the speed they approach; a
// trigger pair when they overlap. Either touches until Bullet drops the
// contact (a couple of centimetres apart). Colliders of one body never touch.
// A collider that is disabled, deactivated or destroyed receives nothing more
// and ends its touches without an exit report.
class PhysicsWorld {
public:
    explicit PhysicsWorld(World& world);
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;
    ~PhysicsWorld();

    // Makes the world's fixed step run its physics world, once a body, a
    // collider or a query has made it.
    static void install(World& world);

    // Steps Bullet exactly once by `dt`, then delivers the step's touches.
    void step(float dt);

    // For code that adds its own Bullet actions (the vehicle). Objects it adds
    // itself take part in the simulation but never in touch reports.
    btDiscreteDynamicsWorld* bullet() const { return dynamics_.get(); }

    // Before a ray or sweep (physics_queries.h): colliders and bodies that
    // joined or changed since the last step are put into Bullet, except while
    // Bullet steps (the vehicle's wheels cast then).
    void prepare_query();

    // The collider behind one of this world's Bullet objects, `child` the
    // part of a body's compound shape; null for an object someone else added.
    static Collider* collider_of(const btCollisionObject* object, int child);

    // Appends to `out` the other side of each solid touch of `body`'s
    // colliders as of the last step (several entries for an other collider
    // touching more than one of them).
    void touching(const Rigidbody& body, std::vector<Collider*>& out) const;

    glm::vec3 gravity() const;
    void set_gravity(const glm::vec3& gravity);

private:
    friend class Collider;
    friend class Rigidbody;

    // Two colliders touching, lower address first.
    struct Touch {
        Collider* a;
        Collider* b;
        Handle<Collider> hold_a;
        Handle<Collider> hold_b;
        bool trigger;
    };
    // One manifold's pair found in this step.
    struct Candidate {
        Collider* a;
        Collider* b;
        const btPersistentManifold* manifold;
    };
    enum class EventKind { trigger_enter, trigger_exit, collision_enter };
    struct Event {
        EventKind kind;
        Handle<Collider> a;
        Handle<Collider> b;
        glm::vec3 point;
        glm::vec3 velocity_a_minus_b;
    };

    void add(Rigidbody& body);
    void remove(Rigidbody& body);
    void add(Collider& collider);
    void remove(Collider& collider);

    void sync_before_step();
    void sync_structure();
    void update_liveness();
    void attach(Collider& collider);
    void detach(Collider& collider);
    void mark_subtree(Rigidbody& body);
    void release(Rigidbody& body);
    Rigidbody* nearest_live_body(const Collider& collider) const;
    void take_out(Rigidbody& body);
    void rebuild(Rigidbody& body);
    void switch_mode(Rigidbody& body);
    void apply_mode(Rigidbody& body);
    void apply_settings(Rigidbody& body);
    void prepare_body(Rigidbody& body);
    void place_satellites(Rigidbody& body);
    void write_back();
    void collect_touches(float dt);
    void merge_touches(float dt);
    bool starts_touching(const Candidate* first, const Candidate* last, float dt, glm::vec3& point,
                         glm::vec3& velocity_a_minus_b) const;
    void deliver();
    void purge_touches();
    void sort_bodies();
    static std::size_t parts_of(const btCollisionObject* object);
    static glm::vec3 velocity_at(const Collider& collider, const glm::vec3& point);
    static bool receiving(const Handle<Collider>& collider);

    World& world_;
    std::unique_ptr<btDefaultCollisionConfiguration> configuration_;
    std::unique_ptr<btCollisionDispatcher> dispatcher_;
    std::unique_ptr<btBroadphaseInterface> broadphase_;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
    std::unique_ptr<btDiscreteDynamicsWorld> dynamics_;

    std::vector<Rigidbody*> bodies_;  // registered; live ones parents first
    std::vector<Collider*> colliders_;
    bool structure_dirty_ = false;  // colliders to attach or bodies to rebuild
    bool order_dirty_ = false;
    bool in_step_ = false;

    std::vector<Touch> touching_;
    std::vector<Touch> next_touching_;  // those starting in this step
    bool purge_pending_ = false;        // a collider left: drop its touches
    std::vector<Candidate> candidates_;
    std::vector<Candidate> last_candidates_;  // last step's, in Bullet's order
    std::vector<char> last_touching_;         // whether each of those was touching
    bool last_valid_ = false;                 // touching_ has not changed since
    std::vector<Event> events_;
};

PhysicsWorld& physics(World& world);

}  // namespace engine
