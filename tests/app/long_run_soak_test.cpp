// Forty minutes of game time on the real game scene, headless, the car
// driven back and forth on the main street so that traffic and pedestrians
// keep coming and going round it: the game has to live through it with its
// population alive and its counts within their caps.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "support/game_process.h"
#include "support/test_world.h"

namespace {

using nlohmann::json;
using testing_support::TempDir;

constexpr double kGameSeconds = 2400.0;

// Out of the garage, then half throttle for 14 s and 0.7 reverse for 14 s
// until the run ends.
std::string back_and_forth() {
    std::ostringstream script;
    script << "at 0.2 press button_back\n";
    for (double t = 0.5; t < kGameSeconds; t += 28.0) {
        script << "at " << t << " axis Vertical 0.5 for 14\n";
        script << "at " << t + 14.0 << " axis Vertical -0.7 for 14\n";
    }
    return script.str();
}

class LongRunSoak : public ::testing::TestWithParam<int> {};

TEST_P(LongRunSoak, DrivingToAndFroForFortyMinutesKeepsThePopulationAliveAndCounted) {
    TempDir dir;
    const auto script = dir.path() / "script.txt";
    const auto dump = dir.path() / "state.json";
    testing_support::write_file(script, back_and_forth());
    const testing_support::GameRun run = testing_support::run_game(
        {"--headless", "--scene", "2", "--seconds", std::to_string(kGameSeconds), "--dt", "0.02",
         "--seed", std::to_string(GetParam()), "--data-dir", (dir.path() / "data").string(),
         "--input", script.string(), "--dump-state", dump.string()});
    ASSERT_EQ(run.exit_code, 0) << run.output.substr(
        run.output.size() > 4000 ? run.output.size() - 4000 : 0);
    const json state = testing_support::read_json(dump);
    EXPECT_NEAR(state["time"].get<double>(), kGameSeconds, 1.0);

    int pedestrians = 0;
    const json* controller = nullptr;
    for (const json& object : state["objects"]) {
        const json& components = object["components"];
        if (components.contains("AIContoller")) controller = &components["AIContoller"];
        if (components.contains("AICharacterControl")) ++pedestrians;
    }
    EXPECT_GT(pedestrians, 0) << "people still walk the city";
    ASSERT_NE(controller, nullptr);
    const int humans = (*controller)["currentHumans"], vehicles = (*controller)["currentVehicles"];
    EXPECT_GE(humans, 0);
    EXPECT_LE(humans, (*controller)["maxHumans"].get<int>());
    EXPECT_GE(vehicles, 0);
    EXPECT_LE(vehicles, (*controller)["maxVehicles"].get<int>());
}

// The default seed, and two under which the crowd's corridor overflowed and
// aborted the game before the pedestrians walked far in legs.
INSTANTIATE_TEST_SUITE_P(LongRunSeeds, LongRunSoak, ::testing::Values(1, 4, 9));

}  // namespace
