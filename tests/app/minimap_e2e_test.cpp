// The minimap, the city map and the first-drive hints through the real game
// binary: taps at screen positions, controls pressed by name, the dumped
// state and the saved progress across a relaunch, and screenshots.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/game_process.h"
#include "support/gl_context.h"
#include "support/test_world.h"

namespace {

namespace fs = std::filesystem;
using testing_support::TempDir;

struct Screen {
    const char* size;
    int tap_x, tap_y;  // the minimap's middle in pixels
};

class MinimapE2eTest : public ::testing::Test {
protected:
    fs::path script(const std::string& text) {
        const fs::path file = dir.path() / ("script" + std::to_string(++scripts) + ".txt");
        testing_support::write_file(file, text);
        return file;
    }
    testing_support::GameRun run(const std::string& text, const std::string& seconds,
                                 std::vector<std::string> more = {}) {
        std::vector<std::string> args{"--headless",
                                      "--scene",
                                      "2",
                                      "--seconds",
                                      seconds,
                                      "--data-dir",
                                      (dir.path() / "data").string(),
                                      "--input",
                                      script(text).string()};
        args.insert(args.end(), more.begin(), more.end());
        return testing_support::run_game(args);
    }

    TempDir dir;
    int scripts = 0;
};

TEST_F(MinimapE2eTest, ATapOnTheMinimapOpensTheCityMapAndCloseGoesBackToTheDrive) {
    // The minimap keeps its place at the right of the screen on a phone and a tablet.
    for (const Screen& s : {Screen{"1280x720", 988, 272}, Screen{"2048x1536", 1425, 580}}) {
        const fs::path dump = dir.path() / (std::string("state_") + s.size + ".json");
        // CLOSE is pressed by name: a run stops when the control is not shown,
        // so the press itself proves the tap opened the map.
        const std::string tap =
            "at 1 tap " + std::to_string(s.tap_x) + " " + std::to_string(s.tap_y);
        const auto r = run("at 0.2 press button_back\n" + tap +
                               "\nat 2 press button_close_map\n"
                               "at 2.2 axis Vertical 1 for 2\n",
                           "4.5", {"--screen", s.size, "--dump-state", dump.string()});
        ASSERT_EQ(r.exit_code, 0) << s.size << "\n" << r.output;
        const nlohmann::json state = testing_support::read_json(dump);
        EXPECT_FALSE(
            testing_support::dumped_object(state, "Canvas/city_map").value("active", true));
        EXPECT_EQ(state["time_scale"], 1.0) << s.size << ": the game goes on";
        EXPECT_GT(
            testing_support::dumped_object(state, "car01")["components"]["DashboardInputs"]["KMH"]
                .get<double>(),
            10.0)
            << s.size << ": the car drives after the map";
    }
}

TEST_F(MinimapE2eTest, HintsDismissedByATapNeverComeBackAfterARelaunch) {
    // Each hint shows a second after the one before went; a tap on it ends it
    // at once, so four hints fit in six seconds instead of twenty.
    const std::string taps =
        "at 0.2 press button_back\n"
        "at 1.6 tap 170 388\n"   // STEER, above the steering stick
        "at 2.9 tap 1110 388\n"  // GAS AND BRAKE, above the pedals
        "at 4.2 tap 994 388\n"   // TOW, under it
        "at 5.5 tap 690 286\n";  // the fuel station, beside the minimap
    const auto first = run(taps, "6.5");
    ASSERT_EQ(first.exit_code, 0) << first.output;
    const std::vector<std::string> order = {"steer", "gas_brake", "tow", "fuel_station"};
    int last = -1;
    for (const std::string& name : order) {
        const std::string line = "Hint shown: " + name;
        ASSERT_EQ(first.count(line), 1) << first.output;
        const int at = first.index_of(line);
        EXPECT_GT(at, last) << name << " in its turn";
        last = at;
    }
    const nlohmann::json prefs =
        testing_support::read_json(dir.path() / "data" / "prefs.json")["values"];
    for (const std::string& name : order) {
        EXPECT_EQ(prefs.value("hint_seen_" + name, 0.0), 1.0) << prefs.dump();
    }

    const auto again = run("at 0.2 press button_back\nat 0.5 axis Vertical 1 for 3\n", "4");
    ASSERT_EQ(again.exit_code, 0) << again.output;
    EXPECT_EQ(again.count_containing("Hint shown"), 0) << again.output;
}

// Windowed on the offscreen driver: the minimap on the driving screen and
// the city map it opens, kept for a person to look at.
TEST_F(MinimapE2eTest, ScreenshotsOfTheMinimapAndTheCityMap) {
    if (const std::string why = testing_support::prepare_offscreen_runs(); !why.empty()) {
        GTEST_SKIP() << why;
    }
    const fs::path drive = testing_support::screenshot_dir() / "minimap_drive.png";
    const fs::path map = testing_support::screenshot_dir() / "minimap_city_map.png";
    const testing_support::GameRun r = testing_support::run_game(
        {"--scene", "2", "--seconds", "3", "--data-dir", (dir.path() / "data").string(), "--input",
         script("at 0.2 press button_back\nat 2.2 tap 988 272\n").string(), "--screenshot",
         drive.string() + "@2", "--screenshot", map.string() + "@2.8"});
    ASSERT_EQ(r.exit_code, 0) << r.output;
    const testing_support::Image shown = testing_support::read_png(drive);
    const testing_support::Image opened = testing_support::read_png(map);
    ASSERT_EQ(shown.width, 1280) << r.output;
    ASSERT_EQ(opened.width, 1280) << r.output;

    // The car's white arrow in the minimap's middle (908..1068 x 192..352).
    int white = 0;
    for (int y = 262; y < 282; ++y) {
        for (int x = 978; x < 998; ++x) {
            const auto p = shown.at(x, y);
            white += p[0] > 230 && p[1] > 230 && p[2] > 230;
        }
    }
    EXPECT_GT(white, 20) << "the car's arrow";
    // The map covers the sky at the top of the drive with its dark ground,
    // its grey streets crossing it.
    int dark = 0, grey = 0;
    for (int y = 20; y < 700; y += 4) {
        for (int x = 300; x < 980; x += 4) {
            const auto p = opened.at(x, y);
            dark += p[0] < 40 && p[1] < 40 && p[2] < 50;
            grey += std::abs(p[0] - 140) < 25 && std::abs(p[2] - 153) < 25 && p[1] > 115;
        }
    }
    const int samples = (680 / 4) * (680 / 4);
    EXPECT_GT(dark, samples / 2);
    EXPECT_GT(grey, samples / 50);
}

}  // namespace
