// Drives through the real city with the game binary, its controls pressed by
// the script and its state dumped at the end: from the spawn, right off the
// street into the pond, and left up the driveway under the fuel station's
// canopy (the repair itself, with its indicator, has its own tests).

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "support/game_process.h"

namespace {

using nlohmann::json;

using Drive = testing_support::ScriptedRun;
constexpr auto drive = testing_support::run_game_script;

constexpr double kCentreZ = -1327.8;  // the street through the spawn

TEST(CityDrive, DownTheShoreIntoThePondCostsTheLifeSplashesAndDrags) {
    const Drive d = drive(
        "at 0.2 press button_back\n"
        "at 0.5 axis Vertical 1 for 7\n"
        "at 2.2 axis Horizontal 1 for 0.7\n",
        "7.5");
    ASSERT_EQ(d.code, 0) << d.output;
    const json& car = d.object("car01");
    const double x = car["position"][0], y = car["position"][1], z = car["position"][2];
    // In the water south of the street, down below the road.
    EXPECT_GT(x, 26.0);
    EXPECT_LT(x, 94.0);
    EXPECT_LT(z - kCentreZ, -32.0);
    EXPECT_GT(z - kCentreZ, -94.0);
    EXPECT_LT(y, -0.5) << "on the pond's bed, under the surface";
    // The water took 100 from a full life; a second of healing since.
    EXPECT_LT(d.state["statics"]["car_live"]["health"].get<double>(), 3.0);
    EXPECT_EQ(d.count_named("splash"), 1) << "thrown up as the car went in";
    EXPECT_LT(car["components"]["DashboardInputs"]["KMH"].get<double>(), 40.0)
        << "the water holds the car back, full throttle as it is";
    EXPECT_FALSE(d.object("Canvas/gameover").value("active", true)) << "alive on a sliver";
}

TEST(CityDrive, UpTheDrivewayTheCarStandsInTheRepairZone) {
    const Drive d = drive(
        "at 0.2 press button_back\n"
        "at 0.5 axis Vertical 1 for 4.5\n"
        "at 3.8 axis Horizontal -1 for 0.7\n"
        "at 5 axis Vertical -1 for 1.2\n",
        "8");
    ASSERT_EQ(d.code, 0) << d.output;
    const json& car = d.object("car01");
    const double x = car["position"][0], y = car["position"][1], z = car["position"][2];
    // The station's repair zone stands 21 m north of the street, at x = 30.
    EXPECT_NEAR(x, 30.0, 7.0);
    EXPECT_NEAR(z - kCentreZ, 21.0, 4.5);
    EXPECT_NEAR(y, 0.25, 0.1) << "on the forecourt, up from the road over the dropped kerb";
    EXPECT_TRUE(car["components"]["car_live"]["remont"].get<bool>());
}

}  // namespace
