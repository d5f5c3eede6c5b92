/*
 * Keeps one record per body the car touches, so that several colliders of it, or quick bounces,
 * count as one contact. touch opens or raises a record; after_step ages the records and drops
 * those apart too long. Both go through body_of, so they agree on what one body is.
 */
#include "vehicle/impact_contacts.h"

#include <algorithm>

#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"

namespace game {

engine::GameObject& ImpactContacts::body_of(const engine::Collider& collider) {
    engine::GameObject* body = &collider.game_object();
    // Goes on to the root instead of stopping at the first Rigidbody, so the outermost one wins.
    for (engine::Transform* t = &body->transform(); t; t = t->parent()) {
        if (t->game_object().get_component<engine::Rigidbody>()) body = &t->game_object();
    }
    return *body;
}

ImpactContacts::Charge ImpactContacts::touch(const engine::Collider& collider, float speed) {
    engine::GameObject& body = body_of(collider);
    const auto found = std::find_if(contacts_.begin(), contacts_.end(),
                                    [&](const Contact& c) { return c.body.get() == &body; });
    if (found == contacts_.end()) {
        contacts_.push_back({body.handle(), speed, 0.0f});
        return {0.0f, speed};
    }
    found->apart = 0.0f;
    // Touches at 5, 8 and 6 m/s give {0, 5}, {5, 8} and {8, 8}: the differences add up to 8, the
    // hardest.
    const Charge charge{found->hardest, std::max(found->hardest, speed)};
    found->hardest = charge.now;
    return charge;
}

void ImpactContacts::after_step(const std::vector<engine::Collider*>& touching, float dt) {
    for (Contact& c : contacts_) {
        const bool touches = std::any_of(touching.begin(), touching.end(), [&](const auto* other) {
            return &body_of(*other) == c.body.get();
        });
        c.apart = touches ? 0.0f : c.apart + dt;
    }
    std::erase_if(contacts_, [](const Contact& c) { return !c.body || c.apart > kGap; });
}

}  // namespace game
