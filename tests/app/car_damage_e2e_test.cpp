// The car's life in the real game scene, through the built game binary: the
// car runs down pedestrians standing in its lane at city speed, each one
// costing one impact, until the last one ends the game; the wreck brakes to a
// stop and the restart puts the car at rest on its spawn point.

#include <gtest/gtest.h>

#include <glm/glm.hpp>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/game_process.h"

namespace {

using nlohmann::json;
using testing_support::run_game_script;
using testing_support::run_game_script_with;
using testing_support::ScriptedRun;

constexpr float kLane = -1327.8f;  // the car starts on this street facing +x
// Full throttle from the spawn: about 58 km/h at x = 16 and on to 60 and more.
constexpr const char* kThrottle = "at 0.2 press button_back\nat 0.5 axis Vertical 1 for 13\n";
constexpr float kHitLoss = 18.0f;  // one impact between 15 and 35 m/s

// `count` talkers standing in the lane, 25 m apart from x = 16: far enough
// apart for the car to be back above 54 km/h (15 m/s) at each, so each hit
// costs the same and the sixth, at x = 141, ends the game.
constexpr int kStanderGap = 25;
std::vector<std::string> standers(int count) {
    std::vector<std::string> args;
    for (int i = 0; i < count; ++i) {
        args.push_back("--spawn");
        args.push_back("pedestrian_talk_0@" + std::to_string(16 + kStanderGap * i) + ",0.1," +
                       std::to_string(kLane) + ",-90");
    }
    return args;
}

float health(const ScriptedRun& run) { return run.state["statics"]["car_live"]["health"]; }
float kmh(const ScriptedRun& run) {
    return run.object("car01")["components"]["DashboardInputs"]["KMH"];
}
glm::vec3 car_position(const ScriptedRun& run) {
    const json& p = run.object("car01")["position"];
    return {p[0], p[1], p[2]};
}
bool game_over(const ScriptedRun& run) {
    return run.object("Canvas/gameover").value("active", false);
}
int dead_pedestrians(const ScriptedRun& run) {
    int dead = 0;
    for (const json& o : run.state["objects"]) {
        if (o["tag"] == "Human" && !o["components"].contains("AICharacterControl")) ++dead;
    }
    return dead;
}

TEST(CarDamageEndToEnd, EachPedestrianRunDownAtCitySpeedCostsOneImpact) {
    // Where the first stander stands, the car passes at about 60 km/h.
    const ScriptedRun pace = run_game_script(kThrottle, "4.1");
    ASSERT_EQ(pace.code, 0) << pace.output;
    ASSERT_NEAR(car_position(pace).x + 2.3f, 16.0f, 2.0f) << "the nose reaches the first";
    ASSERT_NEAR(kmh(pace), 60.0f, 4.0f);

    struct Case {
        int standers;
        float seconds;  // past the last of them
    };
    for (const Case c : {Case{1, 4.8f}, Case{5, 10.2f}}) {
        SCOPED_TRACE(std::to_string(c.standers) + " in the lane");
        const ScriptedRun run =
            run_game_script_with(kThrottle, std::to_string(c.seconds), standers(c.standers));
        ASSERT_EQ(run.code, 0) << run.output;
        EXPECT_EQ(dead_pedestrians(run), c.standers) << "each hit hard enough to kill";
        // Healing adds at most 0.6 a second.
        const float lost = 100.0f - health(run);
        EXPECT_LE(lost, kHitLoss * c.standers);
        EXPECT_GE(lost, kHitLoss * c.standers - 0.6f * c.seconds);
        EXPECT_FALSE(game_over(run));
    }
}

TEST(CarDamageEndToEnd, TheSixthEndsTheGameAndTheWreckBrakesToAStop) {
    const ScriptedRun run = run_game_script_with(kThrottle, "13.5", standers(6));
    ASSERT_EQ(run.code, 0) << run.output;
    EXPECT_EQ(dead_pedestrians(run), 6);
    EXPECT_TRUE(game_over(run));
    EXPECT_LT(kmh(run), 0.5f);
    // The last stood at x = 141, hit at about 85 km/h; a wreck left to roll goes
    // on for some 60 m, a braking one stops within about 25 m.
    EXPECT_LT(car_position(run).x, 141.0f + 32.0f) << "rolled on";
    EXPECT_NEAR(car_position(run).z, kLane, 1.5f);
}

TEST(CarDamageEndToEnd, RestartWhileTheWreckStillRollsPutsTheCarAtRestOnItsSpawn) {
    // The throttle let go as the sixth is hit, before the game ends.
    const std::string script =
        "at 0.2 press button_back\nat 0.5 axis Vertical 1 for 10.3\nat 11.3 press button_restart\n";
    const ScriptedRun rolling = run_game_script_with(script, "11.25", standers(6));
    ASSERT_EQ(rolling.code, 0) << rolling.output;
    ASSERT_TRUE(game_over(rolling));
    ASSERT_GT(kmh(rolling), 15.0f) << "the restart comes while the wreck is still moving";

    const ScriptedRun run = run_game_script_with(script, "14", standers(6));
    ASSERT_EQ(run.code, 0) << run.output;
    EXPECT_FALSE(game_over(run));
    EXPECT_EQ(health(run), 100.0f);
    EXPECT_LT(kmh(run), 0.5f) << "rolled off the spawn point";
    const glm::vec3 at = car_position(run);
    EXPECT_NEAR(at.x, -68.3f, 0.2f);
    EXPECT_NEAR(at.z, -1244.6f, 0.2f);
}

}  // namespace
