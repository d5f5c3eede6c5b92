#pragma once

#include <glm/vec3.hpp>
#include <string>

#include "platform/core/class_registry.h"
#include "platform/core/component.h"
#include "platform/core/game_object.h"

namespace engine {
struct Collision;
}

namespace game {

// What a crash looks like from the driver's seat: sparks at the contact and
// a shake of the camera, both from an impact speed at which car_live takes
// life (the car's sound comes from the vehicle's own audio).
class crash_feedback : public engine::Component {
public:
    std::string sparks;                              // template placed at the contact
    engine::Handle<engine::GameObject> camera;       // carries camera_feel
    float min_speed = 8.0f;                          // [Units: m/s] softer touches show nothing
    static constexpr float kCrashVibration = 0.25f;  // [Units: s]

    static void describe(engine::ClassBuilder<crash_feedback>& c);
    void on_collision_enter(const engine::Collision& hit);
};

// A pole on a breakaway base: when the car hits it, the car ploughs on with
// most of its speed instead of stopping dead, and the pole, which
// stolb_RB_Destroy has just loosened, is light and flies off.
class breakaway_base : public engine::Component {
public:
    float kept_speed = 0.85f;  // [Limit: 0..1] share of the car's speed it keeps
    float pole_mass = 60.0f;   // [Units: kg] of the loosened pole

    static void describe(engine::ClassBuilder<breakaway_base>& c);
    void on_collision_enter(const engine::Collision& hit);
    void fixed_update();

private:
    glm::vec3 push_{0.0f};  // [Units: m/s] the car's velocity as it hit
    bool done_ = false;
    bool pending_ = false;  // the pole is still to be sent flying
};

}  // namespace game
