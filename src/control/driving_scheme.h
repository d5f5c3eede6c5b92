#pragma once

#include <vector>

#include "control/player_settings.h"
#include "control/steering_wheel.h"
#include "platform/core/class_registry.h"
#include "platform/core/component.h"
#include "platform/core/frame_phases.h"
#include "platform/core/handle.h"
#include "platform/ui/on_screen_controls.h"

namespace game {

// The steering of a scheme for a device roll `roll` degrees from neutral: 0
// within the dead zone, then rising to full lock at `full` degrees.
float tilt_steer(float roll, float dead_zone, float full);

// The player's choice of driving controls. Shows the chosen scheme's controls
// (in the player's car's panel and the taken traffic car's alike) and, once a
// frame right after the UI has taken the touches, turns them into the
// "Horizontal" (steering) and "Vertical" (gas and brake) axes that both cars
// read, steering scaled by the player's sensitivity. Like the keys, a scheme
// writes an axis only while it drives it and once more when it lets go, so
// keys and scripts keep working under any scheme.
//
//   sticks   the steering stick and the pedal stick
//   buttons  LEFT / RIGHT and GAS / BRAKE (virtual buttons SteerLeft,
//            SteerRight, Gas, Brake held by on-screen buttons)
//   tilt     the device's roll from the calibrated neutral; GAS / BRAKE
//   wheel    a SteeringWheel; GAS / BRAKE
class DrivingScheme : public engine::Component {
public:
    using Scheme = setting_keys::ControlScheme;
    static constexpr float kButtonSteer = 0.6f;  // of full lock, before the sensitivity

    static engine::Handle<DrivingScheme> manager;

    // What each scheme shows; every other scheme's controls are hidden.
    std::vector<engine::Handle<engine::GameObject>> sticks_controls;
    std::vector<engine::Handle<engine::GameObject>> buttons_controls;
    std::vector<engine::Handle<engine::GameObject>> wheel_controls;
    // GAS and BRAKE, shown by every scheme but the sticks.
    std::vector<engine::Handle<engine::GameObject>> pedal_controls;
    // The handbrake's labels: beside a BRAKE pedal it says which brake it is.
    std::vector<engine::Handle<engine::GameObject>> handbrake_labels;
    // Read for the sensitivity while a finger holds them.
    std::vector<engine::Handle<engine::OnScreenJoystick>> steering_sticks;
    std::vector<engine::Handle<SteeringWheel>> wheels;
    float tilt_dead_zone = 3.0f;  // [Units: deg]
    float tilt_full = 25.0f;      // [Units: deg] [Limit: > tilt_dead_zone] roll for full lock

    // The choices in use (from the saved progress), shown in the dump.
    int control_scheme = 0;
    float steer_sensitivity = 1.0f;
    float tilt_neutral = 0.0f;  // [Units: deg]

    static void describe(engine::ClassBuilder<DrivingScheme>& c);

    void awake();
    void on_destroy();
    // Takes the player's choices and shows the scheme's controls.
    void apply(const PlayerSettings& settings);

private:
    void drive();
    Scheme scheme() const { return static_cast<Scheme>(control_scheme); }

    engine::FramePhases::TaskId task_;
    float written_steer_ = 0.0f;
    float written_pedals_ = 0.0f;
};

}  // namespace game
