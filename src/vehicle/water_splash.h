#pragma once

#include <string>

#include "platform/core/class_registry.h"
#include "platform/core/component.h"

namespace engine {
class Collider;
}

namespace game {

// On the player's car: a splash where it drives into water (the life that
// costs is car_live's). The water's trigger is tagged "water"; the car meets
// it as its body dips below the surface, so the spray starts at the car.
class water_splash : public engine::Component {
public:
    std::string splash;  // template placed where the car goes in

    static void describe(engine::ClassBuilder<water_splash>& c);
    void on_trigger_enter(engine::Collider& other);
};

}  // namespace game
