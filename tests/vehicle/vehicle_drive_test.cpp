#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <glm/glm.hpp>
#include <ostream>
#include <string>

#include "platform/core/world.h"
#include "vehicle/car_rig.h"

namespace {

using vehicle_testing::car_scene;
using vehicle_testing::CarRig;
using vehicle_testing::json;

// ---- Throttle and top speed ------------------------------------------------------

struct TopSpeedCase {
    float max_speed;  // [Units: km/h]
};

std::ostream& operator<<(std::ostream& out, const TopSpeedCase& c) {
    return out << "max_speed " << c.max_speed;
}

class FullThrottle : public testing::TestWithParam<TopSpeedCase> {};

TEST_P(FullThrottle, FiveSecondsCoverGroundWithoutPassingTopSpeed) {
    const float top = GetParam().max_speed;
    CarRig rig(car_scene({{"max_speed", top}}));
    rig.settle();
    const glm::vec3 from = rig.position();
    rig.drive(1, 0);
    float fastest = 0.0f;
    rig.run_for(5.0f, [&] { fastest = std::max(fastest, rig.speed_kmh()); });

    const glm::vec3 moved = rig.position() - from;
    EXPECT_GT(moved.z, 20.0f);
    EXPECT_LT(std::abs(moved.x), 0.5f) << "drifts sideways with the wheel straight";
    EXPECT_LE(fastest, top);
}

INSTANTIATE_TEST_SUITE_P(VehicleDrive, FullThrottle,
                         testing::Values(TopSpeedCase{30}, TopSpeedCase{60}, TopSpeedCase{120}));

TEST(VehicleDrive, LowTopSpeedIsReachedAndHeld) {
    // The limit, not a weak engine, is what holds the car back.
    CarRig rig(car_scene({{"max_speed", 30}}));
    rig.settle();
    rig.drive(1, 0);
    rig.run_for(5.0f);
    EXPECT_GT(rig.forward_kmh(), 27.0f);
    EXPECT_LE(rig.forward_kmh(), 30.0f);
}

TEST(VehicleDrive, RaisingTopSpeedAtRunTimeLetsTheCarGoFaster) {
    // The garage raises max_speed and engine_torque on a live car.
    CarRig rig(car_scene({{"max_speed", 30}}));
    rig.settle();
    rig.drive(1, 0);
    rig.run_for(4.0f);
    rig.controller().max_speed = 60.0f;
    rig.run_for(4.0f);
    EXPECT_GT(rig.forward_kmh(), 45.0f);
}

// ---- Brake and reverse -------------------------------------------------------------

TEST(VehicleDrive, PedalBackFromStandstillReversesUpToReverseSpeed) {
    CarRig rig;
    rig.settle();
    const glm::vec3 from = rig.position();
    rig.drive(-1, 0);
    float slowest = 0.0f;
    rig.run_for(5.0f, [&] { slowest = std::min(slowest, rig.forward_kmh()); });
    EXPECT_LT(rig.position().z - from.z, -5.0f);
    EXPECT_TRUE(rig.controller().reversing());
    EXPECT_GE(slowest, -rig.controller().reverse_max_speed);
    EXPECT_EQ(rig.dashboard().Gear, -1.0f);
}

struct PedalCase {
    const char* name;
    float start_kmh;  // along the heading; below 0 rolling backwards
    float pedal;      // the Vertical axis held
};

std::ostream& operator<<(std::ostream& out, const PedalCase& c) { return out << c.name; }

class PedalAgainstMotion : public testing::TestWithParam<PedalCase> {};

// The pedal against the motion brakes to a stop before the car drives the
// other way: the speed falls steadily towards 0 instead of flipping sign at once.
TEST_P(PedalAgainstMotion, BrakesToAStopFirst) {
    const PedalCase c = GetParam();
    CarRig rig;
    rig.settle();
    rig.launch(c.start_kmh);
    rig.drive(c.pedal, 0);
    const float sign = c.start_kmh > 0 ? 1.0f : -1.0f;
    float previous = std::abs(c.start_kmh);
    bool rising = false;
    float stop_time = -1.0f;
    float time = 0.0f;
    const glm::vec3 from = rig.position();
    float stop_distance = 0.0f;
    rig.run_for(3.0f, [&] {
        time += vehicle_testing::kStep;
        const float along = rig.forward_kmh() * sign;  // still moving the first way while > 0
        if (stop_time < 0.0f) {
            if (along > previous + 0.5f) rising = true;
            if (along < 3.0f) {
                stop_time = time;
                stop_distance = glm::length(rig.position() - from);
            }
        }
        previous = along;
    });
    EXPECT_FALSE(rising) << "sped up against the pedal";
    ASSERT_GT(stop_time, 0.0f) << "never stopped";
    // Full brake is about 1 g: a few metres from town speeds, not a wall.
    const float v = std::abs(c.start_kmh) / 3.6f;
    EXPECT_LT(stop_distance, v * v / (2.0f * 4.0f)) << "brakes weaker than 4 m/s²";
    EXPECT_GT(stop_distance, v * v / (2.0f * 15.0f)) << "stops harder than 15 m/s²";
    // And then it drives the other way.
    EXPECT_LT(rig.forward_kmh() * sign, -1.0f);
}

INSTANTIATE_TEST_SUITE_P(VehicleDrive, PedalAgainstMotion,
                         testing::Values(PedalCase{"forward_40_brake", 40, -1},
                                         PedalCase{"forward_70_brake", 70, -1},
                                         PedalCase{"backward_20_throttle", -20, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Without the driver ------------------------------------------------------------

struct IgnoredCase {
    const char* name;
    float start_kmh;
};

std::ostream& operator<<(std::ostream& out, const IgnoredCase& c) { return out << c.name; }

class ControlOff : public testing::TestWithParam<IgnoredCase> {};

TEST_P(ControlOff, IgnoresTheDriverAndBrakesGently) {
    const IgnoredCase c = GetParam();
    CarRig rig(car_scene({{"control", false}}));
    rig.settle();
    rig.launch(c.start_kmh);
    const float heading = rig.heading();
    const glm::vec3 from = rig.position();
    rig.drive(1, 1, false);
    rig.run_for(1.0f);

    EXPECT_NEAR(rig.heading(), heading, 1.0f) << "steered";
    EXPECT_NEAR(rig.controller().steer_angle(), 0.0f, 1e-3f);
    if (c.start_kmh == 0.0f) {
        EXPECT_LT(glm::length(rig.position() - from), 0.05f) << "drove off";
    } else {
        // Slows, but gently: between 0.5 and 4 m/s² over the second.
        const float lost = (c.start_kmh - rig.forward_kmh()) / 3.6f;
        EXPECT_GT(lost, 0.5f);
        EXPECT_LT(lost, 4.0f);
    }
}

INSTANTIATE_TEST_SUITE_P(VehicleDrive, ControlOff,
                         testing::Values(IgnoredCase{"standing", 0}, IgnoredCase{"rolling", 50}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(VehicleDrive, ControlOffStopsTheCarAndHoldsIt) {
    CarRig rig(car_scene({{"control", false}}));
    rig.settle();
    rig.launch(40);
    rig.drive(1, 0);
    rig.run_for(8.0f);
    EXPECT_LT(rig.speed_kmh(), 0.5f);
}

// ---- Steering ----------------------------------------------------------------------

struct SteerCase {
    const char* name;
    float pedal;
    float steer;
    float heading_sign;  // which way the nose must have turned; 0: not at all
    float side_sign;     // which way the car must have moved along X
};

std::ostream& operator<<(std::ostream& out, const SteerCase& c) { return out << c.name; }

class Steering : public testing::TestWithParam<SteerCase> {};

TEST_P(Steering, TurnsTheHeadingTheWayOfTheStick) {
    const SteerCase c = GetParam();
    CarRig rig;
    rig.settle();
    rig.drive(c.pedal, c.steer);
    rig.run_for(3.0f);
    if (c.heading_sign == 0.0f) {
        EXPECT_NEAR(rig.heading(), 0.0f, 1.0f);
        EXPECT_NEAR(rig.position().x, 0.0f, 0.3f);
    } else {
        EXPECT_GT(rig.heading() * c.heading_sign, 20.0f) << "heading " << rig.heading();
        EXPECT_GT(rig.position().x * c.side_sign, 1.0f) << "x " << rig.position().x;
    }
}

INSTANTIATE_TEST_SUITE_P(
    VehicleDrive, Steering,
    testing::Values(
        // Left-handed, +X right: a positive stick turns a car driving +Z towards +X.
        SteerCase{"forward_right", 1, 1, 1, 1}, SteerCase{"forward_left", 1, -1, -1, -1},
        // Backing up with the wheels turned right swings the nose left; the car
        // still moves to the right side of where it started.
        SteerCase{"reverse_right", -1, 1, -1, 1}, SteerCase{"straight", 1, 0, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(VehicleDrive, SteeringEasesTowardsTheStickAndShrinksWithSpeed) {
    CarRig rig(car_scene({{"max_steer_angle", 30}}));
    rig.settle();
    rig.drive(0, 1);
    rig.steps(1);
    const float first = rig.controller().steer_angle();
    EXPECT_GT(first, 0.0f);
    EXPECT_LT(first, 15.0f) << "jumped to full lock in one step";
    rig.run_for(1.0f);
    EXPECT_NEAR(rig.controller().steer_angle(), 30.0f, 1.0f) << "full lock at standstill";

    // At speed the same push turns the wheels less.
    CarRig fast(car_scene({{"max_steer_angle", 30}, {"max_speed", 200}}));
    fast.settle();
    fast.launch(100);
    fast.drive(1, 1);
    fast.steps(10);
    EXPECT_LT(fast.controller().steer_angle(), 15.0f);
    EXPECT_GT(fast.controller().steer_angle(), 3.0f);
}

// ---- Handling ----------------------------------------------------------------------

struct TurnCase {
    float kmh;
    float steer;
};

std::ostream& operator<<(std::ostream& out, const TurnCase& c) {
    return out << c.kmh << " km/h, steer " << c.steer;
}

class FullLock : public testing::TestWithParam<TurnCase> {};

TEST_P(FullLock, KeepsTheCarUpright) {
    const TurnCase c = GetParam();
    // The engine holds the entry speed while the wheel is hard over.
    CarRig rig(car_scene({{"max_speed", c.kmh}}));
    rig.settle();
    rig.launch(c.kmh);
    rig.drive(1, c.steer);
    float worst = 0.0f;
    float turned = 0.0f;
    float last = rig.heading();
    rig.run_for(4.0f, [&] {
        worst = std::max(worst, rig.tilt());
        float d = rig.heading() - last;
        if (d > 180.0f) d -= 360.0f;
        if (d < -180.0f) d += 360.0f;
        turned += d;
        last = rig.heading();
    });
    EXPECT_LT(worst, 30.0f);
    EXPECT_GT(turned * c.steer, 90.0f) << "hardly turned, so the test proved little";
}

INSTANTIATE_TEST_SUITE_P(VehicleDrive, FullLock,
                         testing::Values(TurnCase{40, 1}, TurnCase{60, 1}, TurnCase{60, -1},
                                         TurnCase{90, 1}, TurnCase{120, -1}));

struct CornerCase {
    float kmh;
    float room;  // [Units: m] along the approach street to have turned 90 degrees in
};

std::ostream& operator<<(std::ostream& out, const CornerCase& c) {
    return out << c.kmh << " km/h within " << c.room << " m";
}

class CityCorner : public testing::TestWithParam<CornerCase> {};

// A 90 degree turn into a cross street 12 m wide, the stick pushed fully over
// at the junction's near edge: the nose must point down the cross street
// before the car reaches its far side. At 60 km/h the player starts the turn
// from the outside of the approach street, half its width earlier.
TEST_P(CityCorner, FitsAJunctionOfTwelveMetreStreets) {
    const CornerCase c = GetParam();
    CarRig rig(car_scene({{"max_speed", c.kmh}}));
    rig.settle();
    rig.launch(c.kmh);
    const glm::vec3 from = rig.position();
    rig.drive(0.3f, 1);
    float across = -1.0f;
    float kept = 0.0f;
    float worst = 0.0f;
    rig.run_for(4.0f, [&] {
        worst = std::max(worst, rig.tilt());
        if (across < 0.0f && rig.heading() >= 90.0f) {
            across = rig.position().z - from.z;
            kept = rig.speed_kmh();
        }
    });
    ASSERT_GE(across, 0.0f) << "never turned 90 degrees";
    EXPECT_LT(across, c.room);
    EXPECT_GT(kept, 0.75f * c.kmh) << "scrubbed off the speed instead of turning";
    EXPECT_LT(worst, 20.0f);
}

INSTANTIATE_TEST_SUITE_P(VehicleDrive, CityCorner,
                         testing::Values(CornerCase{40, 12}, CornerCase{50, 12},
                                         CornerCase{60, 18}));

TEST(VehicleDrive, HandbrakeSlowsTheCarAndSwingsTheTail) {
    // The same steer at 50 km/h for 0.8 s, without and with the handbrake.
    float turned[2] = {0, 0};
    float slip[2] = {0, 0};  // between where the nose points and where the car goes
    float speed[2] = {0, 0};
    for (int held = 0; held < 2; ++held) {
        CarRig rig;
        rig.settle();
        rig.launch(50);
        rig.drive(0, 0.6f, held == 1);
        rig.run_for(0.8f);
        const glm::vec3 v = rig.body().velocity();
        turned[held] = rig.heading();
        slip[held] = rig.heading() - glm::degrees(std::atan2(v.x, v.z));
        speed[held] = rig.speed_kmh();
    }
    EXPECT_LT(std::abs(slip[0]), 6.0f) << "slides without the handbrake";
    EXPECT_GT(slip[1], 10.0f) << "the tail does not come round";
    EXPECT_GT(turned[1], turned[0] + 10.0f);
    EXPECT_LT(speed[1], speed[0] - 5.0f) << "the handbrake hardly slows the car";
}

// ---- Triggers on the road ----------------------------------------------------------

struct BumpCase {
    const char* name;
    bool trigger;
    float height;  // [Units: m] of the box
};

std::ostream& operator<<(std::ostream& out, const BumpCase& c) { return out << c.name; }

class BoxOnTheRoad : public testing::TestWithParam<BumpCase> {};

// A box across the road. Solid and 15 cm high, the wheels climb it. As a
// trigger 50 cm high (reaching into the car's body, below the wheel mounts)
// the car drives through at the same height.
TEST_P(BoxOnTheRoad, LiftsTheCarOnlyWhenSolid) {
    const BumpCase c = GetParam();
    const json box = {{"name", "box"},
                      {"position", {0, c.height / 2, 25}},
                      {"components",
                       {{"BoxCollider", {{"size", {8, c.height, 6}}, {"is_trigger", c.trigger}}},
                        {"TriggerCount", json::object()}}}};
    CarRig rig(car_scene({{"max_speed", 30}}, json::object(), json::array({box})));
    rig.settle();
    const float resting = rig.position().y;
    rig.drive(1, 0);
    float highest = resting;
    rig.run_for(8.0f, [&] {
        const float z = rig.position().z;
        if (z > 23.0f && z < 27.0f) highest = std::max(highest, rig.position().y);
    });
    ASSERT_GT(rig.position().z, 30.0f) << "did not get past the box";
    const auto* count = rig.world().find("box")->get_component<vehicle_testing::TriggerCount>();
    if (c.trigger) {
        EXPECT_GT(count->entered, 0) << "the car never overlapped the trigger";
        EXPECT_LT(highest - resting, 0.02f);
    } else {
        EXPECT_GT(highest - resting, 0.08f);
    }
}

INSTANTIATE_TEST_SUITE_P(VehicleDrive, BoxOnTheRoad,
                         testing::Values(BumpCase{"trigger", true, 0.5f},
                                         BumpCase{"solid", false, 0.15f}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Dashboard ---------------------------------------------------------------------

TEST(VehicleDrive, DashboardFollowsTheBody) {
    CarRig rig;
    rig.settle();
    int checked = 0;
    float worst = 0.0f;
    auto compare = [&] {
        worst = std::max(worst, std::abs(rig.dashboard().KMH - rig.speed_kmh()));
        ++checked;
    };
    rig.drive(1, 0.3f);
    rig.run_for(4.0f, compare);
    EXPECT_GT(rig.dashboard().KMH, 20.0f);
    EXPECT_GE(rig.dashboard().Gear, 1.0f);
    EXPECT_GT(rig.dashboard().RPM, 0.0f);
    rig.drive(-1, 0);
    rig.run_for(4.0f, compare);
    EXPECT_LT(rig.forward_kmh(), -2.0f);
    EXPECT_EQ(rig.dashboard().Gear, -1.0f);
    // The dashboard reads along the car's floor, the check along the ground:
    // they part only by the car's slight pitch.
    EXPECT_LT(worst, 0.1f);
    EXPECT_EQ(checked, 400);
}

}  // namespace
