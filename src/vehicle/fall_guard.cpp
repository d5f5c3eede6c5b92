/*
 * Checks the height once a physics step and, below the floor, moves the object to the pose it
 * shares with evacuation and stops its body.
 */
#include "vehicle/fall_guard.h"

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/physics/rigidbody.h"
#include "vehicle/evacuation.h"

namespace game {

void FallGuard::describe(engine::ClassBuilder<FallGuard>& c) {
    c.field("floor_height", &FallGuard::floor_height);
}

void FallGuard::fixed_update() {
    if (transform().position().y >= floor_height) return;
    transform().set_position(evacuation::kEvacuationPoint);
    transform().set_euler(evacuation::kEvacuationEuler);
    if (auto* body = get_component<engine::Rigidbody>()) {
        // Moving the transform leaves the velocity alone; without these the car would arrive still
        // falling.
        body->set_velocity({0.0f, 0.0f, 0.0f});
        body->set_angular_velocity({0.0f, 0.0f, 0.0f});
    }
    engine::log::write(game_object().name() + " fell out of the world: put back on the road");
}

}  // namespace game
