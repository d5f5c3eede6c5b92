#pragma once

#include "platform/core/class_registry.h"
#include "platform/core/component.h"

namespace engine {
struct Collision;
}

namespace game {

// On the player's car: counts the car's collisions with anything but the
// ground and the road (kerbs included), for missions that forbid them.
class mission_contacts : public engine::Component {
public:
    static constexpr float kHitSpeed = 1.0f;  // [Units: m/s] softer touches are no hit

    int hits = 0;

    static void describe(engine::ClassBuilder<mission_contacts>& c);
    void on_collision_enter(const engine::Collision& hit);
};

}  // namespace game
