#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

#include "platform/core/world.h"
#include "platform/physics/bullet_math.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"

// Touches: the step's contacts collected from Bullet's manifolds, merged
// into the pairs touching (which started, which ended), and delivered.

namespace engine {
namespace {

// A solid pair starts touching when this close, or closer than it will get
// within the step at the speed it approaches. [Units: m]
constexpr float kTouchSlop = 0.001f;

bool less_pair(const Collider* a1, const Collider* b1, const Collider* a2, const Collider* b2) {
    const std::less<const Collider*> less;
    if (a1 != a2) return less(a1, a2);
    return less(b1, b2);
}

}  // namespace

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

}  // namespace engine
