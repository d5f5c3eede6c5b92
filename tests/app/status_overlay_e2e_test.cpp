// The population's status overlay through the real game binary on the game
// scene: off unless the settings or F3 turn it on, and its frame rate read
// at a steady 60 frames a second.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/game_process.h"
#include "support/gl_context.h"
#include "support/test_world.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing_support::TempDir;

class StatusOverlayTest : public ::testing::Test {
protected:
    // The quiet-ads settings, with the overlay's setting as given.
    fs::path settings(bool status_overlay) {
        json s = testing_support::read_json(testing_support::quiet_ads_settings());
        s["status_overlay"] = status_overlay;
        const fs::path file = dir.path() / (status_overlay ? "on.json" : "off.json");
        testing_support::write_file(file, s.dump());
        return file;
    }
    fs::path script(const std::string& lines) {
        const fs::path file = dir.path() / "script.txt";
        testing_support::write_file(file, lines);
        return file;
    }

    TempDir dir;
};

std::string one_decimal(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}

TEST_F(StatusOverlayTest, TheSettingAndF3DecideAndTheRateReadsSixty) {
    const struct {
        const char* name;
        bool setting;
        const char* keys;  // script lines after DRIVE
        bool shown;
        const char* fps;  // as the overlay prints it
    } cases[] = {
        {"default", false, "", false, "0.0"},
        {"F3", false, "at 1 key F3\n", true, "60.0"},
        {"setting", true, "", true, "60.0"},
        {"setting then F3", true, "at 1 key F3\n", false, "60.0"},
        {"F3 twice", false, "at 1 key F3\nat 1.5 key F3\n", false, "60.0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path dump = dir.path() / "state.json";
        fs::remove(dump);
        const testing_support::GameRun r = testing_support::run_game(
            {"--headless", "--settings", settings(c.setting).string(), "--scene", "2", "--seconds",
             "2.5", "--dt", "0.0166666667", "--data-dir", (dir.path() / "data").string(), "--input",
             script(std::string("at 0.2 press button_back\n") + c.keys).string(), "--dump-state",
             dump.string()});
        ASSERT_EQ(r.exit_code, 0) << r.output;
        const json state = testing_support::read_json(dump);
        const json& ai = testing_support::dumped_object(state, "AIContoller");
        ASSERT_TRUE(ai.contains("components")) << r.output;
        const json& fields = ai["components"]["AIContoller"];
        EXPECT_EQ(fields["showStatus"].get<bool>(), c.shown);
        EXPECT_EQ(one_decimal(fields["fps"].get<double>()), c.fps);
    }
}

// Windowed on the offscreen driver: the labels at the top left are drawn
// only once F3 has turned them on.
TEST_F(StatusOverlayTest, F3DrawsTheOverlayInTheWindow) {
    if (const std::string why = testing_support::prepare_offscreen_runs(); !why.empty()) {
        GTEST_SKIP() << why;
    }
    // Dark text pixels inside the three labels' rectangles (10..210 x 30..120).
    auto dark_pixels = [](const testing_support::Image& image) {
        int dark = 0;
        for (int y = 30; y < 120; ++y) {
            for (int x = 10; x < 210; ++x) {
                const auto p = image.at(x, y);
                dark += p[0] < 40 && p[1] < 40 && p[2] < 40;
            }
        }
        return dark;
    };
    int dark[2] = {0, 0};
    for (const bool f3 : {false, true}) {
        const fs::path shot = testing_support::screenshot_dir() /
                              (f3 ? "status_overlay_on.png" : "status_overlay_off.png");
        const testing_support::GameRun r = testing_support::run_game(
            {"--scene", "2", "--seconds", "2.1", "--data-dir", (dir.path() / "data").string(),
             "--input",
             script(std::string("at 0.2 press button_back\n") + (f3 ? "at 1 key F3\n" : ""))
                 .string(),
             "--screenshot", shot.string() + "@2"});
        ASSERT_EQ(r.exit_code, 0) << r.output;
        const testing_support::Image image = testing_support::read_png(shot);
        ASSERT_EQ(image.width, 1280) << r.output;
        dark[f3] = dark_pixels(image);
    }
    EXPECT_LT(dark[0], 20) << "nothing drawn there without the overlay";
    EXPECT_GT(dark[1], 200) << "its labels in black";
}

}  // namespace
