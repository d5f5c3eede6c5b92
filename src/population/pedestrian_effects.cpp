/*
 * Spawns a spark effect when a vehicle hits hard enough, and blood once the AICharacterControl
 * beside it has gone. The handle taken in start serves both: while it is live hits make sparks,
 * and its loss triggers the blood once.
 */
#include "population/pedestrian_effects.h"

#include <glm/glm.hpp>

#include "platform/core/game_object.h"
#include "platform/core/world.h"
#include "platform/physics/rigidbody.h"

namespace game {

void pedestrian_effects::describe(engine::ClassBuilder<pedestrian_effects>& c) {
    c.template_field("hit_effect", &pedestrian_effects::hit_effect)
        .template_field("blood_effect", &pedestrian_effects::blood_effect)
        .field("body", &pedestrian_effects::body);
}

void pedestrian_effects::start() {
    if (auto* pedestrian = get_component<AICharacterControl>()) {
        pedestrian_ = pedestrian->handle_as<AICharacterControl>();
        // Tells a pedestrian that has gone from one that was never there; without it an empty
        // handle would bleed at once.
        watching_ = true;
    }
}

void pedestrian_effects::update() {
    // The pedestrian's component goes at its death (and only then: a despawn
    // takes this component with it).
    if (bled_ || !watching_ || pedestrian_) return;
    bled_ = true;
    glm::vec3 at = (body ? body->transform() : transform()).position();
    // Sideways the pool follows the body, but its height comes from this object: hips at 0.9 over
    // an origin at 0 give 0.02, just above the origin.
    at.y = transform().position().y + 0.02f;
    if (!blood_effect.empty()) world().instantiate(blood_effect, at, glm::quat(1, 0, 0, 0));
}

void pedestrian_effects::on_collision_enter(const engine::Collision& hit) {
    if (!pedestrian_ || !hit.game_object || hit.game_object->tag() != "Vehicle") return;
    // This limit must match the one that starts the fall in
    // AICharacterControl::on_collision_enter.
    if (!hit.rigidbody || glm::length(hit.rigidbody->velocity()) <= 2.0f) return;
    if (!hit_effect.empty()) world().instantiate(hit_effect, hit.point, glm::quat(1, 0, 0, 0));
}

}  // namespace game
