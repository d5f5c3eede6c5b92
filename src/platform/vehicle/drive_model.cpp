#include "platform/vehicle/drive_model.h"

#include <algorithm>
#include <cmath>
#include <glm/glm.hpp>

#include "platform/vehicle/vehicle_controller.h"

namespace engine {

using namespace car;
namespace {

constexpr float kPedalDeadZone = 0.05f;  // stick noise is not a pedal
constexpr float kStandstill = 3.0f;      // [Units: km/h] below this the brake pedal reverses
constexpr float kReversePower = 0.6f;    // share of the engine used backwards
constexpr float kCoastBrake = 0.05f;     // share of brake_torque: rolling resistance, engine drag
constexpr float kTopSpeedFade = 0.05f;   // the engine fades over the last 5% of its top speed
constexpr float kMinFadeBand = 1.0f;     // [Units: km/h]
constexpr float kDriftYawShare = 1.25f;  // a drift may turn this much faster than the wheels ask
constexpr float kYawMargin = 0.25f;      // [Units: rad/s] yaw left alone above the wheels' turn

float move_towards(float from, float to, float step) {
    if (std::abs(to - from) <= step) return to;
    return from + (to > from ? step : -step);
}

// The arcade curve: `launch` times the torque from standstill, easing to
// `top_share` times at `top`, so the car leaps off the line and the last
// km/h come slowly.
float pull_curve(float speed, float top, float launch, float top_share) {
    if (!(top > 0.0f)) return 0.0f;
    const float s = std::clamp(speed / top, 0.0f, 1.0f);
    return launch + (top_share - launch) * s;
}

// 1 well below `top`, falling to 0 at it: the engine's share near its top speed.
float top_speed_fade(float speed, float top) {
    if (!(top > 0.0f)) return 0.0f;
    const float band = std::max(top * kTopSpeedFade, kMinFadeBand);
    return std::clamp((top - speed) / band, 0.0f, 1.0f);
}

float unattended_share(const DriveTuning& t) {
    // Game code sets it at run time (a wreck brakes hard), past the checks at wake.
    return std::isfinite(t.unattended_brake) ? std::clamp(t.unattended_brake, 0.0f, 1.0f) : 0.0f;
}

float clamped(float value, float low, float high) {
    return std::isfinite(value) ? std::clamp(value, low, high) : 0.0f;
}

}  // namespace

float steer_lock(const DriveTuning& tuning, float speed) {
    const float falloff = tuning.steer_falloff_speed > 0.0f ? tuning.steer_falloff_speed : 80.0f;
    return tuning.max_steer_angle / (1.0f + std::abs(speed) / falloff);
}

DriveResult drive_step(const DriveTuning& t, const DriveState& state, bool control,
                       const VehicleInput& input, float speed, float dt) {
    DriveResult out;
    out.state = state;
    float pedal = 0.0f;
    float steer_target = 0.0f;
    float service_brake = 0.0f;
    if (control) {
        pedal = clamped(input.throttle, -1.0f, 1.0f);
        steer_target = clamped(input.steer, -1.0f, 1.0f);
        service_brake = clamped(input.brake, 0.0f, 1.0f);
        out.handbrake = input.handbrake;
    }

    // Steering eases towards the stick, and the lock shrinks with speed so a
    // full push on a phone does not spin the car on the highway.
    out.state.steer_input =
        move_towards(state.steer_input, steer_target, std::max(t.steer_speed, 0.0f) * dt);
    out.steer_angle = out.state.steer_input * steer_lock(t, speed);

    const float engine_force = t.engine_torque / t.wheel_radius;  // [Units: N]
    const float brake_force = t.brake_torque / t.wheel_radius;    // [Units: N] per wheel
    float drive_force = 0.0f;
    float brake = brake_force * (control ? kCoastBrake : unattended_share(t));
    if (pedal > kPedalDeadZone) {
        if (speed < -kStandstill) {
            brake = brake_force * pedal;
        } else {
            drive_force = engine_force * pedal *
                          pull_curve(speed, t.max_speed, t.launch_pull, t.top_pull) *
                          top_speed_fade(speed, t.max_speed);
            out.state.reversing = false;
        }
    } else if (pedal < -kPedalDeadZone) {
        if (speed > kStandstill) {
            brake = brake_force * -pedal;
        } else {
            // Straight into reverse from a crawl, with the launch pull, so the
            // car backs out of a corner without a pause.
            drive_force = -engine_force * kReversePower * -pedal *
                          pull_curve(-speed, t.reverse_max_speed, t.launch_pull, t.top_pull) *
                          top_speed_fade(-speed, t.reverse_max_speed);
            out.state.reversing = true;
        }
    }
    if (speed > kStandstill) out.state.reversing = false;
    if (service_brake > 0.0f) {
        drive_force = 0.0f;
        brake = std::max(brake, brake_force * service_brake);
    }
    out.throttle = drive_force != 0.0f ? std::abs(pedal) : 0.0f;

    const float handbrake_force = t.handbrake_torque / t.wheel_radius;
    for (int i = 0; i < kSlots; ++i) {
        WheelCommand& wheel = out.wheels[static_cast<std::size_t>(i)];
        const bool locked = out.handbrake && is_rear(i);
        // Rear-wheel drive; the two rear wheels share the engine.
        wheel.engine_force = is_rear(i) && !locked ? drive_force * 0.5f : 0.0f;
        const float wheel_brake = locked ? std::max(brake, handbrake_force) : brake;
        // Bullet's brake is the most impulse the wheel may take in one step;
        // nothing drags while the engine pulls.
        const float held = drive_force != 0.0f ? 0.0f : wheel_brake;
        wheel.brake = std::max(held, 0.0f) * dt;
        wheel.friction_slip = locked ? t.grip * std::clamp(t.handbrake_grip, 0.0f, 1.0f) : t.grip;
    }
    out.wakes = std::abs(pedal) > kPedalDeadZone || std::abs(steer_target) > kPedalDeadZone ||
                out.handbrake || service_brake > 0.0f;
    return out;
}

std::array<WheelCommand, kSlots> parked_wheels(const DriveTuning& t, float dt) {
    const float brake = t.brake_torque / t.wheel_radius * unattended_share(t);
    std::array<WheelCommand, kSlots> wheels{};
    for (WheelCommand& wheel : wheels) {
        wheel.engine_force = 0.0f;
        wheel.brake = std::max(brake, 0.0f) * dt;
        wheel.friction_slip = t.grip;
    }
    return wheels;
}

std::optional<float> yaw_correction(const DriveTuning& t, float speed, float steer_angle,
                                    bool handbrake, float wheelbase, float yaw, float dt) {
    if (!(t.yaw_hold > 0.0f)) return std::nullopt;
    // The turn the front wheels ask for, a little more in a drift, and a
    // margin so small slides stay alive.
    const float asked = std::abs(speed / kKmhPerMs * std::tan(glm::radians(steer_angle))) /
                        wheelbase * (handbrake ? kDriftYawShare : 1.0f);
    const float allowed = asked + kYawMargin;
    const float excess = std::abs(yaw) - allowed;
    if (excess <= 0.0f) return std::nullopt;
    const float cut = excess * std::min(t.yaw_hold * dt, 1.0f);
    return yaw > 0.0f ? cut : -cut;
}

}  // namespace engine
