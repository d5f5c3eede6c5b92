#pragma once

#include <string>

#include "platform/core/class_registry.h"
#include "platform/core/component.h"

namespace engine {
class Collider;
}

namespace game {

// On the player's car: a splash where it drives into water, and the water's
// drag while it is in (the life that costs is car_live's). The water's
// trigger is tagged "water"; the car meets it as its body dips below the
// surface, so the spray starts at the car.
class water_splash : public engine::Component {
public:
    std::string splash;  // template placed where the car goes in
    float drag = 2.0f;   // [Units: 1/s] [Limit: >= 0] share of its speed the water takes a second

    static void describe(engine::ClassBuilder<water_splash>& c);
    void on_trigger_enter(engine::Collider& other);
    void on_trigger_exit(engine::Collider& other);
    void fixed_update();

private:
    int in_water_ = 0;  // water triggers the car is inside
};

}  // namespace game
