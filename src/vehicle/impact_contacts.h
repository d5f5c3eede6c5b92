#pragma once

#include <vector>

#include "platform/core/handle.h"

namespace engine {
class Collider;
class GameObject;
}  // namespace engine

namespace game {

// The car's contacts with other bodies, so that one collision costs once.
//
// A body is an object tree: the outermost object up a collider's parents
// that carries a Rigidbody (a ragdoll's bones belong to their pedestrian, a
// traffic car's shapes to the car), else the collider's own object. A
// contact with a body lasts while any of its colliders touches the car and
// until they have been apart for `kGap`; touches that start meanwhile belong
// to it. A contact is charged for its hardest touch: a harder one later in
// it costs only what it adds.
class ImpactContacts {
public:
    static constexpr float kGap = 0.3f;  // [Units: s] apart before a new contact can start

    // The body `collider` belongs to.
    static engine::GameObject& body_of(const engine::Collider& collider);

    // A touch that has just started with `collider` at `speed` [Units: m/s]:
    // the speed newly charged for, the contact's hardest so far, or 0 when
    // an earlier touch of the same contact was as hard.
    struct Charge {
        float previous = 0.0f;  // the contact's hardest touch before this one
        float now = 0.0f;       // and with it
    };
    Charge touch(const engine::Collider& collider, float speed);

    // After each physics step: `touching` are the colliders touching the car
    // now, `dt` [Units: s] the step. Contacts apart for longer than kGap end.
    void after_step(const std::vector<engine::Collider*>& touching, float dt);

    std::size_t open() const { return contacts_.size(); }

private:
    struct Contact {
        engine::Handle<engine::GameObject> body;
        float hardest = 0.0f;  // [Units: m/s]
        float apart = 0.0f;    // [Units: s] since the last touch
    };
    std::vector<Contact> contacts_;
};

}  // namespace game
