// The car's feel, measured: a fixed course driven by a simple autopilot at
// each of the garage's engine and gearbox levels, printing lap time, top
// speed and lateral grip, and the handling traits the levels rely on.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <glm/glm.hpp>
#include <vector>

#include "vehicle/car_rig.h"

namespace {

using vehicle_testing::car_scene;
using vehicle_testing::CarRig;
using vehicle_testing::json;

// The garage's levels: engine torque and top speed of levels 0 to 3.
struct Level {
    float torque;     // [Units: N·m]
    float max_speed;  // [Units: km/h]
};
constexpr std::array<Level, 4> kLevels{{{1400, 90}, {1800, 110}, {2200, 130}, {2700, 150}}};

// A city-block lap: a 240 x 120 m rectangle driven clockwise from its
// south-west corner, braking for each 90 degree corner.
const std::vector<glm::vec2> kCourse{{0, 240}, {120, 240}, {120, 0}, {0, 0}};
constexpr float kReach = 12.0f;        // [Units: m] a waypoint counts as passed
constexpr float kCornerSpeed = 45.0f;  // [Units: km/h] the autopilot's corner speed
constexpr float kBraking = 6.0f;       // [Units: m/s²] the autopilot plans with
constexpr float kLapLimit = 90.0f;     // [Units: s]

struct Lap {
    float time = 0.0f;        // [Units: s]; kLapLimit when not finished
    float top_speed = 0.0f;   // [Units: km/h]
    float zero_to_60 = 0.0f;  // [Units: s]
};

float bearing_error(CarRig& rig, glm::vec2 to) {
    const glm::vec3 p = rig.position();
    const float wanted = glm::degrees(std::atan2(to.x - p.x, to.y - p.z));
    float d = wanted - rig.heading();
    while (d > 180.0f) d -= 360.0f;
    while (d < -180.0f) d += 360.0f;
    return d;
}

Lap drive_lap(const Level& level) {
    CarRig rig(car_scene({{"engine_torque", level.torque}, {"max_speed", level.max_speed}}));
    rig.settle();
    Lap lap;
    std::size_t next = 0;
    float t = 0.0f;
    while (next < kCourse.size() && t < kLapLimit) {
        const glm::vec2 to = kCourse[next];
        const glm::vec3 p = rig.position();
        const float distance = glm::length(to - glm::vec2(p.x, p.z));
        if (distance < kReach) {
            ++next;
            continue;
        }
        const float error = bearing_error(rig, to);
        const float speed = rig.forward_kmh();
        const float v = speed / 3.6f;
        const float vc = kCornerSpeed / 3.6f;
        const bool brake = v > vc && distance - kReach < (v * v - vc * vc) / (2.0f * kBraking);
        const float throttle = brake ? -1.0f : 1.0f;
        rig.drive(throttle, std::clamp(error / 20.0f, -1.0f, 1.0f));
        rig.run_for(vehicle_testing::kStep);
        t += vehicle_testing::kStep;
        lap.top_speed = std::max(lap.top_speed, rig.speed_kmh());
        if (lap.zero_to_60 == 0.0f && speed >= 60.0f) lap.zero_to_60 = t;
    }
    lap.time = t;
    return lap;
}

// [Units: g] the most sideways acceleration held on a full-lock circle
// entered at `kmh` with the throttle holding it.
float lateral_grip(const Level& level, float kmh, const json& more = json::object(),
                   int wheel_set = 0) {
    json fields = {{"engine_torque", level.torque}, {"max_speed", level.max_speed}};
    fields.update(more);
    CarRig rig(car_scene(fields));
    rig.controller().use_wheel_set(wheel_set);
    rig.settle();
    rig.launch(kmh);
    float best = 0.0f;
    float last = rig.heading();
    rig.drive(0.3f, 1.0f);
    rig.run_for(4.0f, [&] {
        const float now = rig.heading();
        float turn = now - last;
        if (turn > 180.0f) turn -= 360.0f;
        if (turn < -180.0f) turn += 360.0f;
        last = now;
        const float yaw_rate = glm::radians(turn) / vehicle_testing::kStep;
        const float v = rig.speed_kmh() / 3.6f;
        best = std::max(best, std::abs(v * yaw_rate) / 9.81f);
    });
    return best;
}

TEST(Handling, LevelsOnTheCourse) {
    std::array<Lap, kLevels.size()> laps;
    for (std::size_t i = 0; i < kLevels.size(); ++i) {
        laps[i] = drive_lap(kLevels[i]);
        const float grip = lateral_grip(kLevels[i], 60.0f);
        std::printf(
            "level %zu (torque %.0f, top %.0f km/h): lap %.2f s, top speed %.1f km/h, "
            "0-60 %.2f s, lateral grip %.2f g\n",
            i, kLevels[i].torque, kLevels[i].max_speed, laps[i].time, laps[i].top_speed,
            laps[i].zero_to_60, grip);
        EXPECT_LT(laps[i].time, kLapLimit) << "level " << i << " did not finish the lap";
        EXPECT_LE(laps[i].top_speed, kLevels[i].max_speed + 1.0f) << "level " << i;
        EXPECT_GT(grip, 0.5f) << "level " << i;
    }
    for (std::size_t i = 1; i < kLevels.size(); ++i) {
        // Each level is felt: it gets to 60 sooner and laps faster.
        EXPECT_LT(laps[i].zero_to_60, laps[i - 1].zero_to_60 * 0.95f) << "level " << i;
        EXPECT_LT(laps[i].time, laps[i - 1].time) << "level " << i;
    }
}

TEST(Handling, BetterWheelsHoldTheRoadBetter) {
    // The game scene's grip per wheel level; the rig has wheel sets 0 and 1.
    const json grips = {{"set0_grip", 2.0}, {"set1_grip", 2.3}};
    const float level0 = lateral_grip(kLevels[0], 60.0f, grips, 0);
    const float level1 = lateral_grip(kLevels[0], 60.0f, grips, 1);
    std::printf("lateral grip at 60 km/h: wheels level 0 %.2f g, level 1 %.2f g\n", level0, level1);
    EXPECT_GT(level1, level0 * 1.05f);

    // The best wheels, flat out through a full-lock turn, stay on them.
    CarRig rig(car_scene({{"engine_torque", 2700}, {"max_speed", 150}, {"set0_grip", 2.6}}));
    rig.settle();
    rig.launch(120.0f);
    float worst = 0.0f;
    rig.drive(1.0f, 1.0f);
    rig.run_for(3.0f, [&] { worst = std::max(worst, rig.tilt()); });
    std::printf("best wheels at 120 km/h, full lock: most tilt %.1f degrees\n", worst);
    EXPECT_LT(worst, 25.0f) << "rolled over";
}

TEST(Handling, PullsHardestFromStandstill) {
    // An arcade curve: the first seconds gain more speed than the same time
    // near the top.
    CarRig rig(car_scene({{"engine_torque", 1400}, {"max_speed", 90}}));
    rig.settle();
    rig.drive(1, 0);
    rig.run_for(1.0f);
    const float first_second = rig.forward_kmh();
    rig.run_for(6.0f);
    const float before = rig.forward_kmh();
    rig.run_for(1.0f);
    const float late_second = rig.forward_kmh() - before;
    std::printf("first second +%.1f km/h, a second at %.0f km/h +%.1f km/h\n", first_second, before,
                late_second);
    EXPECT_GT(first_second, 2.0f * late_second);
    EXPECT_GT(first_second, 15.0f);
}

TEST(Handling, ReverseStartsAtOnce) {
    struct Case {
        const char* what;
        float start_kmh;
        float limit;  // [Units: s] until the car rolls backwards at 3 km/h
    };
    for (const Case c : {Case{"from standstill", 0.0f, 0.6f}, Case{"from 20 km/h", 20.0f, 2.0f}}) {
        CarRig rig(car_scene({{"engine_torque", 1400}, {"max_speed", 90}}));
        rig.settle();
        if (c.start_kmh > 0.0f) rig.launch(c.start_kmh);
        rig.drive(-1, 0);
        float t = 0.0f;
        while (rig.forward_kmh() > -3.0f && t < 5.0f) {
            rig.run_for(vehicle_testing::kStep);
            t += vehicle_testing::kStep;
        }
        std::printf("reverse %s: %.2f s to -3 km/h\n", c.what, t);
        EXPECT_LT(t, c.limit) << c.what;
    }
}

TEST(Handling, SteeringKeepsAuthorityAtSpeed) {
    // A full push at 80 km/h turns the car through a city corner's worth of
    // heading within two seconds.
    CarRig rig(car_scene({{"engine_torque", 2200}, {"max_speed", 130}}));
    rig.settle();
    rig.launch(80.0f);
    rig.drive(0.5f, 1.0f);
    rig.run_for(2.0f);
    std::printf("heading after 2 s of full lock at 80 km/h: %.0f degrees\n", rig.heading());
    EXPECT_GT(rig.heading(), 60.0f);
    EXPECT_LT(rig.tilt(), 20.0f) << "rolled over";
}

TEST(Handling, HandbrakeSwingsTheTail) {
    // The same turn with the handbrake pulled turns the nose further: the
    // rear lets go and the car drifts instead of ploughing on.
    float turned[2] = {0.0f, 0.0f};
    for (int pulled = 0; pulled < 2; ++pulled) {
        CarRig rig(car_scene({{"engine_torque", 1400}, {"max_speed", 90}}));
        rig.settle();
        rig.launch(60.0f);
        rig.drive(0.0f, 0.6f, pulled == 1);
        rig.run_for(1.0f);
        turned[pulled] = rig.heading();
        if (pulled) {
            EXPECT_GT(rig.speed_kmh(), 25.0f) << "a drift, not a stop";
            EXPECT_LT(rig.tilt(), 20.0f) << "rolled over";
            // Let go and straighten up: the car drives out of it instead of spinning on.
            rig.drive(0.5f, 0.0f);
            rig.run_for(1.0f);
            std::printf("1 s after the drift: %.0f km/h, heading %.0f\n", rig.speed_kmh(),
                        rig.heading());
            EXPECT_GT(rig.speed_kmh(), 20.0f);
            EXPECT_LT(rig.heading(), turned[pulled] + 30.0f) << "kept spinning";
        }
    }
    std::printf("heading after 1 s at 60 km/h: %.0f without, %.0f with the handbrake\n", turned[0],
                turned[1]);
    EXPECT_GT(turned[1], turned[0] + 10.0f);
}

}  // namespace
