// The game binary on the real scene: towed back to the evacuation point
// beside the spawn junction, the car stands there while traffic turns past
// it and the pedestrians cross the junction's streets, and nobody is hit.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "support/game_process.h"

namespace {

using nlohmann::json;

TEST(RoadSharingEndToEnd, TowedToThePointTheCarStandsUntouchedAmongTrafficAndWalkers) {
    // Off east and back by the tow, then 30 s at the point; a walker more is
    // put on the junction's west crossing.
    const testing_support::ScriptedRun run = testing_support::run_game_script_with(
        "at 0.2 press button_back\n"
        "at 0.5 axis Vertical 1 for 4\n"
        "at 4.5 axis Vertical -1 for 2\n"
        "at 10 press button_evac\n",
        "40", {"--spawn", "pedestrian_0@-7.25,0.2,-1335.1"});
    ASSERT_EQ(run.code, 0) << run.output;
    const json& car = run.object("car01");
    EXPECT_GT(car["components"]["evacuation"]["reloadtime"].get<double>(), 80.0) << "towed";
    EXPECT_NEAR(car["position"][0].get<double>(), -20.3, 0.3) << car.dump();
    EXPECT_NEAR(car["position"][2].get<double>(), -1327.8, 0.3);
    EXPECT_NEAR(car["euler"][1].get<double>(), 90.0, 1.0) << "never pushed round";
    EXPECT_EQ(run.state["statics"]["car_live"]["health"].get<double>(), 100.0) << "never hit";
    int cars = 0;
    int walkers = 0;
    for (const json& o : run.state["objects"]) {
        const json& parts = o["components"];
        if (parts.contains("TrafficDriver")) ++cars;
        if (!parts.contains("AICharacterControl")) continue;
        ++walkers;
        EXPECT_FALSE(parts["AICharacterControl"]["fear"].get<bool>())
            << o["path"] << " was knocked down";
    }
    EXPECT_GT(cars, 0) << "traffic about";
    EXPECT_GT(walkers, 30);
    EXPECT_EQ(run.count_named("blood"), 0) << "no pedestrian died";
}

}  // namespace
