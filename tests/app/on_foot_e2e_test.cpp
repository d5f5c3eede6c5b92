// Getting out of the car and walking, through the built game binary on the
// real game scene: drive, stop, get out, walk to the bonnet, open and close
// it, walk back, get in (the lockout refusing early presses) and drive on.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "control/game_control.h"
#include "platform/core/transform.h"
#include "support/game_process.h"
#include "support/gl_context.h"
#include "support/test_world.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing_support::GameRun;
using testing_support::run_game;

// Times in seconds of the run's clock.
const char* const kScript =
    "at 0.5 press button_back\n"
    "at 1 axis Vertical 1 for 1\n"
    "at 2 axis Vertical -1 for 0.6\n"  // brake to a stop
    "at 3.5 press GetOutVehicle\n"
    "at 3.8 press GetInVehicle\n"         // inside the lockout: nothing
    "at 4 axis Vertical 1 for 1.3\n"      // along the car to its front
    "at 6 axis Horizontal -1 for 0.75\n"  // turn left, facing across the bonnet
    "at 7 axis Vertical 1 for 0.85\n"     // into the bonnet's trigger
    "at 8.5 press button_open_carElements\n"
    "at 9 axis Horizontal 1 for 1.5\n"  // about turn, still at the bonnet
    "at 11 press button_open_carElements\n"
    "at 13.5 axis Vertical 1 for 0.85\n"  // back along the car's right side
    "at 16.5 press GetInVehicle\n"
    "at 17 press GetOutVehicle\n"  // inside the lockout: nothing
    "at 17.5 axis Vertical 1 for 2\n";

const json& object(const json& dump, const std::string& path) {
    return testing_support::dumped_object(dump, path);
}

const json& field(const json& dump, const std::string& path, const std::string& component) {
    return object(dump, path)["components"][component];
}

// Degrees between an object's local rotation and a pose's.
float from_pose(const json& dump, const std::string& path, const glm::vec3& pose) {
    const json& r = object(dump, path)["local_rotation"];
    const glm::quat q(r[0].get<float>(), r[1].get<float>(), r[2].get<float>(), r[3].get<float>());
    const float c = std::min(std::abs(glm::dot(q, engine::quat_from_euler(pose))), 1.0f);
    return glm::degrees(2.0f * std::acos(c));
}

glm::vec3 position(const json& dump, const std::string& path) {
    const json& p = object(dump, path)["position"];
    return {p[0], p[1], p[2]};
}

class OnFootTest : public ::testing::Test {
protected:
    // The script run to `seconds`, headless; the dump at the end.
    json run_to(double seconds) {
        const fs::path script = scratch.path() / "walk.txt";
        const fs::path dump = scratch.path() / "dump.json";
        testing_support::write_file(script, kScript);
        fs::remove(dump);
        const GameRun r =
            run_game({"--headless", "--scene", "2", "--data-dir",
                      (scratch.path() / "data").string(), "--input", script.string(),
                      "--dump-state", dump.string(), "--seconds", std::to_string(seconds)});
        EXPECT_EQ(r.exit_code, 0) << r.output;
        return testing_support::read_json(dump);
    }

    testing_support::TempDir scratch;
};

TEST_F(OnFootTest, GetOutWalkOpenAndCloseTheBonnetGetBackInAndDriveOn) {
    using game::GameControl;
    const glm::vec3 closed = GameControl::kClosedPose;
    const glm::vec3 open = GameControl::kOpenPoses[GameControl::kBonnet - 1];

    // On foot at the bonnet, which is open.
    const json opened = run_to(10.7);
    const json& switcher = field(opened, "GameControl", "PlayerOnFoot");
    EXPECT_TRUE(switcher["on_foot"]) << "out, and the early GET IN was refused";
    EXPECT_TRUE(object(opened, "player")["active"]);
    EXPECT_FALSE(object(opened, "Canvas/game/mobile_controls")["active"]);
    EXPECT_TRUE(object(opened, "Canvas/game/walk_controls")["active"]);
    EXPECT_FALSE(object(opened, "Canvas/game/panel_right")["active"]);
    EXPECT_FALSE(field(opened, "car01", "VehicleController")["control"]);
    EXPECT_EQ(field(opened, "Main Camera", "CamManager")["target"], "player");
    const json& hub = field(opened, "GameControl", "GameControl");
    EXPECT_EQ(hub["opencar_trigger_control"], GameControl::kBonnet) << "standing at the bonnet";
    EXPECT_TRUE(hub["bonnetOpen"]);
    EXPECT_FALSE(hub["openclose"]) << "the next press closes it";
    EXPECT_LT(from_pose(opened, "car01/car_bonnet", open), 0.1f);
    EXPECT_LT(from_pose(opened, "car01/car_FR_door", closed), 0.1f);
    const glm::vec3 walker = position(opened, "player");
    const glm::vec3 car = position(opened, "car01");
    EXPECT_LT(glm::distance(walker, car), 4.0f) << "beside the car";

    // Closed again.
    const json shut = run_to(13.2);
    EXPECT_FALSE(field(shut, "GameControl", "GameControl")["bonnetOpen"]);
    EXPECT_LT(from_pose(shut, "car01/car_bonnet", closed), 0.1f);

    // Back in and driving on: the GET OUT within 3 s of getting in changed nothing.
    const json driven = run_to(20.0);
    EXPECT_FALSE(field(driven, "GameControl", "PlayerOnFoot")["on_foot"]);
    EXPECT_FALSE(object(driven, "player")["active"]);
    EXPECT_TRUE(driven["statics"]["GameControl"]["driving"]);
    EXPECT_EQ(field(driven, "GameControl", "GameControl")["drivingTimer"], 0.0);
    EXPECT_TRUE(object(driven, "Canvas/game/mobile_controls")["active"]);
    EXPECT_FALSE(object(driven, "Canvas/game/walk_controls")["active"]);
    EXPECT_TRUE(object(driven, "Canvas/game/panel_right")["active"]);
    EXPECT_TRUE(field(driven, "car01", "VehicleController")["control"]);
    EXPECT_EQ(field(driven, "Main Camera", "CamManager")["target"], "car01");
    const glm::vec3 moved = position(driven, "car01");
    EXPECT_GT(glm::distance(moved, position(shut, "car01")), 3.0f) << "drove on";
}

// The walker beside the car with the bonnet open, drawn on Mesa, kept for a
// person to look at.
TEST_F(OnFootTest, ScreenshotOfTheWalkerAtTheOpenBonnet) {
    if (const std::string why = testing_support::prepare_offscreen_runs(); !why.empty()) {
        GTEST_SKIP() << why;
    }
    const fs::path shots = testing_support::screenshot_dir();
    const fs::path script = scratch.path() / "walk.txt";
    testing_support::write_file(script, kScript);
    const fs::path shot = shots / "walker_open_bonnet.png";
    const GameRun r =
        run_game({"--scene", "2", "--data-dir", (scratch.path() / "data").string(), "--input",
                  script.string(), "--seconds", "10.6", "--screenshot", shot.string() + "@10.5"});
    ASSERT_EQ(r.exit_code, 0) << r.output;
    const testing_support::Image image = testing_support::read_png(shot);
    ASSERT_EQ(image.width, 1280);
    // The walker's orange shirt is in the middle third of the picture.
    int orange = 0;
    for (int y = image.height / 4; y < image.height * 3 / 4; ++y) {
        for (int x = image.width / 3; x < image.width * 2 / 3; ++x) {
            const auto [red, green, blue] = image.at(x, y);
            // Orange in sun or shade: red well over green, green well over blue.
            if (red > 100 && red * 10 > green * 16 && green * 20 > red * 7 && blue * 2 < green) {
                ++orange;
            }
        }
    }
    EXPECT_GT(orange, 200) << shot;
}

}  // namespace
