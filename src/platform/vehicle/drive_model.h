#pragma once

// How a car answers its driver, as plain numbers: the driver's input and the
// car's speed in, what each wheel gets out. No Bullet and no scene, so the
// rules can be checked on their own.

#include <array>
#include <optional>

#include "platform/vehicle/wheel_slots.h"

namespace engine {

struct VehicleInput;

// The controller's fields the rules read, and what the car is fitted with.
struct DriveTuning {
    float engine_torque = 0.0f;        // [Units: N·m]
    float max_speed = 0.0f;            // [Units: km/h]
    float reverse_max_speed = 0.0f;    // [Units: km/h]
    float brake_torque = 0.0f;         // [Units: N·m] per wheel
    float handbrake_torque = 0.0f;     // [Units: N·m] per rear wheel
    float handbrake_grip = 0.0f;       // share of the rear grip kept under the handbrake
    float unattended_brake = 0.0f;     // share of brake_torque while nobody drives
    float launch_pull = 0.0f;          // share of the torque from standstill
    float top_pull = 0.0f;             // share of the torque at max_speed
    float yaw_hold = 0.0f;             // [Units: 1/s]
    float max_steer_angle = 0.0f;      // [Units: degrees]
    float steer_speed = 0.0f;          // [Units: 1/s]
    float steer_falloff_speed = 0.0f;  // [Units: km/h]
    float wheel_radius = 0.35f;        // [Units: m] of the mounted wheels
    float grip = 0.0f;                 // tyre friction of the wheels in use
};

// What carries over from one step to the next.
struct DriveState {
    float steer_input = 0.0f;  // the smoothed stick, -1..1
    bool reversing = false;
};

struct WheelCommand {
    float engine_force = 0.0f;   // [Units: N]
    float brake = 0.0f;          // [Units: N·s] the most impulse the wheel may take this step
    float friction_slip = 0.0f;  // tyre grip
};

struct DriveResult {
    DriveState state;
    float steer_angle = 0.0f;  // [Units: degrees] of the front wheels; +right
    bool handbrake = false;
    float throttle = 0.0f;  // the pedal share the engine pulls with, 0..1
    std::array<WheelCommand, car::kSlots> wheels{};
    bool wakes = false;  // the driver acts: the body must not sleep
};

// [Units: degrees] the front wheels' angle at full input at `speed` km/h.
float steer_lock(const DriveTuning& tuning, float speed);

// One physics step of `dt` seconds at `speed` km/h along the car. With
// `control` off the input is ignored: the steering centres and the car
// brakes at unattended_brake.
DriveResult drive_step(const DriveTuning& tuning, const DriveState& state, bool control,
                       const VehicleInput& input, float speed, float dt);

// What the wheels get while the controller does not run: no engine and the
// unattended brake. The steering is left where it is.
std::array<WheelCommand, car::kSlots> parked_wheels(const DriveTuning& tuning, float dt);

// The yaw rate to take off (signed, about the car's up axis) so a slide
// stays a drift: the spin beyond the turn the front wheels ask for at
// `steer_angle`, eased out at yaw_hold. Nothing while within it.
std::optional<float> yaw_correction(const DriveTuning& tuning, float speed, float steer_angle,
                                    bool handbrake, float wheelbase, float yaw, float dt);

}  // namespace engine
