// The driving rules and the dashboard as plain functions: no world, no Bullet.
#include "platform/vehicle/drive_model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "platform/vehicle/dashboard.h"
#include "platform/vehicle/vehicle_controller.h"

namespace {

using engine::DriveState;
using engine::DriveTuning;
using engine::VehicleInput;

// Brakes come back as an impulse over one step, so the checks divide by this to get a force: a
// full brake of 2857 N is 57.1 N·s per step.
constexpr float kDt = 0.02f;

// The controller's defaults on 0.35 m wheels with a grip of 2.
DriveTuning defaults() {
    // The tuning is read from a default-constructed controller, but the expected values below use
    // literal numbers, such as 1800 for the engine torque and 35 for the lock. Changing a default
    // there means updating them here.
    const engine::VehicleController c;
    DriveTuning t;
    t.engine_torque = c.engine_torque;
    t.max_speed = c.max_speed;
    t.reverse_max_speed = c.reverse_max_speed;
    t.brake_torque = c.brake_torque;
    t.handbrake_torque = c.handbrake_torque;
    t.handbrake_grip = c.handbrake_grip;
    t.unattended_brake = c.unattended_brake;
    t.launch_pull = c.launch_pull;
    t.top_pull = c.top_pull;
    t.yaw_hold = c.yaw_hold;
    t.max_steer_angle = c.max_steer_angle;
    t.steer_speed = c.steer_speed;
    t.steer_falloff_speed = c.steer_falloff_speed;
    // Radius and grip are set by hand rather than read from the controller. kEngine and kBrake
    // divide by the same 0.35, and the expected grips of 2 and 1 follow from the 2.0.
    t.wheel_radius = 0.35f;
    t.grip = 2.0f;
    return t;
}

// Forces at the defaults [Units: N]: the engine's, and one wheel's full brake.
const float kEngine = 1800.0f / 0.35f;
// This is per wheel and is not split, unlike kEngine, which the cases halve between the two rear
// wheels.
const float kBrake = 1000.0f / 0.35f;
// Comparisons with NaN are false, so an ordinary clamp would let it through; the tests that use it
// expect it to count as zero.
const float kNaN = std::numeric_limits<float>::quiet_NaN();

// The cases fill this by position, so a field added in the middle shifts the values after it, and
// two swapped floats still compile.
struct DriveCase {
    const char* name;
    // The state before the step: the eased steering as a share of the lock, then whether the car
    // is in reverse.
    DriveState state;
    bool control;
    VehicleInput input;
    // Signed along the nose: below zero the car rolls backwards.
    float speed;  // [Units: km/h]
    // Expected, per rear wheel and per front wheel.
    float rear_force;
    float front_brake;  // [Units: N] the brake force (the impulse over kDt)
    // Differs from the front brake only in the "handbrake" case; with the throttle held as well,
    // both are expected to be zero.
    float rear_brake;
    float rear_grip;
    // In degrees: the eased share times 35 / (1 + speed / 80). With control off at 10 km/h the
    // share falls from 0.5 to 0.4, which gives 0.4 * 31.1 = 12.4.
    float steer_angle;
    // The state after the step. Reverse persists while the car still rolls back under throttle,
    // and ends once it rolls forward at 10 km/h.
    bool reversing;
    // The drive actually applied, not the pedal: 1 in reverse too, and 0 while braking or at the
    // top speed.
    float throttle;
    // Follows what the driver asks, not the resulting forces: true at the top speed with no drive
    // left, false for a pedal in the dead zone, NaN input or control off.
    bool wakes;
};

class DriveModelTest : public ::testing::TestWithParam<DriveCase> {};

// Each case is a single step from a given state, so easing shows up as one increment. Left and
// right wheels share one expectation.
TEST_P(DriveModelTest, WheelsGetWhatTheDriverAsks) {
    const DriveCase& c = GetParam();
    const engine::DriveResult out =
        engine::drive_step(defaults(), c.state, c.control, c.input, c.speed, kDt);
    // In newtons, wide enough for float rounding on forces of several thousand; the grip and
    // steering checks use tighter limits because their values are small.
    const float tolerance = 0.01f;
    for (int slot : {engine::car::kRearLeft, engine::car::kRearRight}) {
        const engine::WheelCommand& w = out.wheels[static_cast<std::size_t>(slot)];
        EXPECT_NEAR(w.engine_force, c.rear_force, tolerance) << "rear " << slot;
        EXPECT_NEAR(w.brake / kDt, c.rear_brake, tolerance) << "rear " << slot;
        EXPECT_NEAR(w.friction_slip, c.rear_grip, 1e-6f) << "rear " << slot;
    }
    for (int slot : {engine::car::kFrontLeft, engine::car::kFrontRight}) {
        const engine::WheelCommand& w = out.wheels[static_cast<std::size_t>(slot)];
        EXPECT_EQ(w.engine_force, 0.0f) << "rear-wheel drive; front " << slot;
        EXPECT_NEAR(w.brake / kDt, c.front_brake, tolerance) << "front " << slot;
        // The front keeps its full grip even with the handbrake pulled; only the rear loses any.
        EXPECT_NEAR(w.friction_slip, 2.0f, 1e-6f) << "front " << slot;
    }
    EXPECT_NEAR(out.steer_angle, c.steer_angle, 1e-4f);
    EXPECT_EQ(out.state.reversing, c.reversing);
    EXPECT_NEAR(out.throttle, c.throttle, 1e-6f);
    EXPECT_EQ(out.wakes, c.wakes);
    // Needs no field of its own. The control_off case pulls the handbrake and must still report it
    // as released.
    EXPECT_EQ(out.handbrake, c.control && c.input.handbrake);
}

// A negative throttle is the pedal pulled back, which brakes or reverses depending on the speed;
// `brake` is a separate input that only brakes.
VehicleInput pedals(float throttle, float steer = 0.0f, float brake = 0.0f,
                    bool handbrake = false) {
    VehicleInput in;
    in.throttle = throttle;
    in.steer = steer;
    in.brake = brake;
    in.handbrake = handbrake;
    return in;
}

// The generator at the end turns each case's name into the test's name, so names must be unique
// and use only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Drive, DriveModelTest,
    ::testing::Values(
        // Launch: 1.8 times the torque, split over the rear wheels; no brake while it pulls.
        DriveCase{
            "launch", {}, true, pedals(1), 0, kEngine * 1.8f * 0.5f, 0, 0, 2, 0, false, 1, true},
        // Half way to the top speed the pull is half way from 1.8 to 0.6.
        DriveCase{"half_speed",
                  {},
                  true,
                  pedals(1),
                  60,
                  kEngine * 1.2f * 0.5f,
                  0,
                  0,
                  2,
                  0,
                  false,
                  1,
                  true},
        // At the top speed the engine has faded out: only the coasting drag.
        DriveCase{"top_speed",
                  {},
                  true,
                  pedals(1),
                  120,
                  0,
                  kBrake * 0.05f,
                  kBrake * 0.05f,
                  2,
                  0,
                  false,
                  0,
                  true},
        DriveCase{"dead_zone_coasts",
                  {},
                  true,
                  pedals(0.04f),
                  30,
                  0,
                  kBrake * 0.05f,
                  kBrake * 0.05f,
                  2,
                  0,
                  false,
                  0,
                  false},
        DriveCase{"pedal_back_brakes_rolling",
                  {},
                  true,
                  pedals(-0.5f),
                  30,
                  0,
                  kBrake * 0.5f,
                  kBrake * 0.5f,
                  2,
                  0,
                  false,
                  0,
                  true},
        // From a crawl the pedal back reverses at once, with 0.6 of the engine.
        DriveCase{"reverse_from_crawl",
                  {},
                  true,
                  pedals(-1),
                  2,
                  -kEngine * 0.6f * 1.8f * 0.5f,
                  0,
                  0,
                  2,
                  0,
                  true,
                  1,
                  true},
        DriveCase{"throttle_brakes_rolling_back",
                  {0.0f, true},
                  true,
                  pedals(1),
                  -10,
                  0,
                  kBrake,
                  kBrake,
                  2,
                  0,
                  true,
                  0,
                  true},
        DriveCase{"rolling_forward_ends_reverse",
                  {0.0f, true},
                  true,
                  pedals(0),
                  10,
                  0,
                  kBrake * 0.05f,
                  kBrake * 0.05f,
                  2,
                  0,
                  false,
                  0,
                  false},
        DriveCase{"service_brake_beats_throttle",
                  {},
                  true,
                  pedals(1, 0, 0.5f),
                  0,
                  0,
                  kBrake * 0.5f,
                  kBrake * 0.5f,
                  2,
                  0,
                  false,
                  0,
                  true},
        // The handbrake locks the rear: its brake and half the grip, no drive there.
        DriveCase{"handbrake",
                  {},
                  true,
                  pedals(0, 0, 0, true),
                  40,
                  0,
                  kBrake * 0.05f,
                  kBrake,
                  1,
                  0,
                  false,
                  0,
                  true},
        DriveCase{"handbrake_under_throttle",
                  {},
                  true,
                  pedals(1, 0, 0, true),
                  40,
                  0,
                  0,
                  0,
                  1,
                  0,
                  false,
                  1,
                  true},
        // Steering eases in at steer_speed: 0.1 of the lock in one step.
        DriveCase{"steer_eases_in",
                  {},
                  true,
                  pedals(0, 1),
                  0,
                  0,
                  kBrake * 0.05f,
                  kBrake * 0.05f,
                  2,
                  3.5f,
                  false,
                  0,
                  true},
        // The lock halves at steer_falloff_speed.
        DriveCase{"lock_shrinks_with_speed",
                  {0.5f, false},
                  true,
                  pedals(0, 1),
                  80,
                  0,
                  kBrake * 0.05f,
                  kBrake * 0.05f,
                  2,
                  0.6f * 17.5f,
                  false,
                  0,
                  true},
        // Nobody drives: the input is ignored, the wheels centre, the unattended brake holds.
        DriveCase{"control_off",
                  {0.5f, false},
                  false,
                  pedals(1, 1, 0, true),
                  10,
                  0,
                  kBrake * 0.2f,
                  kBrake * 0.2f,
                  2,
                  0.4f * 35.0f / (1.0f + 10.0f / 80.0f),
                  false,
                  0,
                  false},
        DriveCase{"nan_input_is_no_input",
                  {},
                  true,
                  pedals(kNaN, kNaN, kNaN),
                  0,
                  0,
                  kBrake * 0.05f,
                  kBrake * 0.05f,
                  2,
                  0,
                  false,
                  0,
                  false}),
    [](const auto& info) { return std::string(info.param.name); });

// The share is limited to 0..1: 0.2 gives 571 N per wheel, 5 gives the full 2857 N, and NaN gives
// no brake at all.
TEST(DriveModel, ParkedWheelsHoldOnTheUnattendedBrake) {
    DriveTuning t = defaults();
    for (const auto& [share, expected] :
         {std::pair{0.2f, 0.2f}, std::pair{5.0f, 1.0f}, std::pair{kNaN, 0.0f}}) {
        t.unattended_brake = share;
        for (const engine::WheelCommand& w : engine::parked_wheels(t, kDt)) {
            EXPECT_EQ(w.engine_force, 0.0f);
            EXPECT_NEAR(w.brake / kDt, kBrake * expected, 0.01f) << share;
            // Parked wheels keep their full grip; the handbrake's reduced rear grip does not apply
            // here.
            EXPECT_EQ(w.friction_slip, 2.0f);
        }
    }
}

// The arguments after the tuning are speed in km/h, steering angle in degrees, whether the car
// drifts, the distance between the axles in metres, the yaw rate in rad/s and the step. An empty
// result means the yaw is within its allowance.
TEST(DriveModel, YawBeyondTheWheelsTurnIsEasedOut) {
    const DriveTuning t = defaults();
    // Straight ahead only the margin is allowed: 0.25 rad/s.
    EXPECT_FALSE(engine::yaw_correction(t, 50, 0, false, 2.6f, 0.2f, kDt));
    // 1.25 less the 0.25 margin leaves an excess of 1.0 rad/s, so one step yields 1.0 * 12 * 0.02
    // = 0.24 rad/s.
    const std::optional<float> spin = engine::yaw_correction(t, 50, 0, false, 2.6f, 1.25f, kDt);
    // Has to be an ASSERT: dereferencing an empty optional below would be undefined behaviour.
    ASSERT_TRUE(spin);
    EXPECT_NEAR(*spin, 1.0f * 12.0f * kDt, 1e-5f) << "the excess at yaw_hold per second";
    const std::optional<float> other_way =
        engine::yaw_correction(t, 50, 0, false, 2.6f, -1.25f, kDt);
    ASSERT_TRUE(other_way);
    // The result carries the sign of the yaw, so spins to either side are treated alike.
    EXPECT_NEAR(*other_way, -*spin, 1e-6f);
    // The turn the wheels ask for is allowed, a quarter more in a drift.
    const float asked = 50.0f / 3.6f * std::tan(glm::radians(10.0f)) / 2.6f;
    // The wheels ask for about 0.94 rad/s here, so the limit is 1.19 and a yaw of 1.14 passes.
    EXPECT_FALSE(engine::yaw_correction(t, 50, 10, false, 2.6f, asked + 0.2f, kDt));
    // This yaw is 1.38 rad/s, above the normal limit of 1.19. In a drift the limit rises to at
    // least 0.94 * 1.25 + 0.25 = 1.43, so the next line expects no correction.
    EXPECT_TRUE(engine::yaw_correction(t, 50, 10, false, 2.6f, asked * 1.2f + 0.25f, kDt));
    EXPECT_FALSE(engine::yaw_correction(t, 50, 10, true, 2.6f, asked * 1.2f + 0.25f, kDt));
    DriveTuning off = t;
    // Zero switches the correction off: even 5 rad/s gives an empty result, not a correction of
    // zero.
    off.yaw_hold = 0.0f;
    EXPECT_FALSE(engine::yaw_correction(off, 50, 0, false, 2.6f, 5.0f, kDt));
}

struct DialCase {
    // A magnitude, also when reversing; the direction comes from the flag alone.
    float speed;
    bool reversing;
    float gear;
    float rpm;
};

// Five gears share 120 km/h, 24 each, and the revs climb from 800 to 6500 within a gear. At 119
// km/h the car is 23/24 through fifth: 800 + 5700 * 23/24 = 6262.5. A speed on a boundary, such as
// 24, belongs to the higher gear at its lowest revs. Reverse is a single gear spanning 25 km/h.
TEST(Dashboard, GearsShareTheTopSpeedAndRevsClimbThroughEach) {
    const DialCase cases[] = {
        {0, false, 1, 800},
        {12, false, 1, 3650},
        {24, false, 2, 800},
        {36, false, 2, 3650},
        {119, false, 5, 6262.5f},
        {150, false, 5, 6500},  // past the top: the last gear at the
                                // redline
        {12.5f, true, -1, 3650},
        {40, true, -1, 6500},
    };
    for (const DialCase& c : cases) {
        const engine::DashboardReading r = engine::read_dashboard(c.speed, c.reversing, 120, 25);
        // The speed is passed through unlimited: 150 stays 150 although gear and revs stop at
        // their maximum.
        EXPECT_EQ(r.kmh, c.speed);
        EXPECT_EQ(r.gear, c.gear) << c.speed << (c.reversing ? " reversing" : "");
        EXPECT_NEAR(r.rpm, c.rpm, 0.01f) << c.speed << (c.reversing ? " reversing" : "");
    }
}

}  // namespace
