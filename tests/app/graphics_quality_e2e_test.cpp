// The graphics quality through the real game binary, windowed on Mesa: the
// first start picks a level from the device and saves it, a saved level is
// kept, --quality overrides both without saving, and what HIGH adds shows in
// the garage (the car's shadow on the turntable) and on the street (the sky).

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
using testing_support::GameRun;
using testing_support::Image;
using testing_support::TempDir;

class GraphicsQualityTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (const std::string why = testing_support::prepare_offscreen_runs(); !why.empty()) {
            GTEST_SKIP() << why;
        }
    }

    GameRun run(const std::string& data, std::vector<std::string> more) {
        std::vector<std::string> args = {"--data-dir", (dir.path() / data).string(), "--dump-state",
                                         (dir.path() / (data + ".json")).string()};
        args.insert(args.end(), more.begin(), more.end());
        return testing_support::run_game(args);
    }
    nlohmann::json prefs(const std::string& data) {
        return testing_support::read_json(dir.path() / (data + ".json"))["prefs"];
    }

    TempDir dir;
};

TEST_F(GraphicsQualityTest, FirstStartChoosesAndSavesThenTheSavedOrForcedLevelDraws) {
    const GameRun first = run("fresh", {"--seconds", "0.2"});
    ASSERT_EQ(first.exit_code, 0) << first.output;
    ASSERT_TRUE(prefs("fresh").contains("setting_graphics_quality")) << first.output;
    const int chosen = static_cast<int>(prefs("fresh")["setting_graphics_quality"].get<float>());
    const char* names[] = {"low", "medium", "high"};
    ASSERT_TRUE(chosen >= 0 && chosen <= 2) << chosen;
    EXPECT_EQ(
        first.count_containing(std::string("Graphics quality ") + names[chosen] + " (chosen)"), 1)
        << first.output;
    if (first.output.find("llvmpipe") != std::string::npos) {
        EXPECT_EQ(chosen, 0) << "a software rasteriser gets LOW";
    }

    // Started again on the same folder the choice is read back, not made anew.
    const GameRun again =
        run("fresh", {"--seconds", "0.2", "--pref", "setting_graphics_quality=2"});
    ASSERT_EQ(again.exit_code, 0) << again.output;
    EXPECT_EQ(again.count_containing("Graphics quality high (saved)"), 1) << again.output;

    const GameRun forced = run("forced", {"--seconds", "0.2", "--quality", "medium"});
    ASSERT_EQ(forced.exit_code, 0) << forced.output;
    EXPECT_EQ(forced.count_containing("Graphics quality medium (forced)"), 1) << forced.output;
    EXPECT_FALSE(prefs("forced").contains("setting_graphics_quality"))
        << "a forced level is the run's, not the player's";

    const GameRun headless = run("headless", {"--headless", "--seconds", "0.2"});
    ASSERT_EQ(headless.exit_code, 0) << headless.output;
    EXPECT_EQ(headless.count_containing("Graphics quality"), 0) << "nothing draws headless";
    EXPECT_FALSE(prefs("headless").contains("setting_graphics_quality"));
}

double mean_brightness(const Image& image, int x0, int y0, int x1, int y1) {
    double sum = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const auto p = image.at(x, y);
            sum += p[0] + p[1] + p[2];
        }
    }
    return sum / (3.0 * (x1 - x0) * (y1 - y0));
}

TEST_F(GraphicsQualityTest, HighShadowsTheCarInTheGarageAndDrawsAHazySky) {
    // The garage's showroom car at 2 s, then DRIVE and the street at 4 s; in
    // frames of a fixed length, so both levels show the very same moments.
    const fs::path script = dir.path() / "drive.txt";
    testing_support::write_file(script,
                                "at 2.1 press button_back\nat 2.2 axis Vertical 0.5 for 2\n");
    Image garage[2];
    Image street[2];
    const char* levels[] = {"low", "high"};
    for (int i = 0; i < 2; ++i) {
        const fs::path shots = testing_support::screenshot_dir();
        const std::string name = std::string("quality_") + levels[i];
        const GameRun r =
            run(name, {"--scene", "2", "--seconds", "4.05", "--dt", "0.02", "--window", "640x360",
                       "--quality", levels[i], "--input", script.string(), "--screenshot",
                       (shots / (name + "_garage.png")).string() + "@2", "--screenshot",
                       (shots / (name + "_street.png")).string() + "@4"});
        ASSERT_EQ(r.exit_code, 0) << r.output;
        garage[i] = testing_support::read_png(shots / (name + "_garage.png"));
        street[i] = testing_support::read_png(shots / (name + "_street.png"));
        ASSERT_EQ(garage[i].width, 640) << r.output;
        ASSERT_EQ(street[i].width, 640) << r.output;
    }
    // On the turntable just behind the car's sill, where its shadow falls.
    const double under_low = mean_brightness(garage[0], 400, 212, 460, 222);
    const double under_high = mean_brightness(garage[1], 400, 212, 460, 222);
    EXPECT_LT(under_high, under_low - 30) << "the car's shadow on the turntable";
    // The turntable's near side, in the open: no acne darkens it.
    const double open_low = mean_brightness(garage[0], 280, 240, 340, 255);
    const double open_high = mean_brightness(garage[1], 280, 240, 340, 255);
    EXPECT_NEAR(open_high, open_low, 3) << "open turntable";

    // HIGH's sky: overhead deeper than the camera's background colour (140,
    // 184, 230 on screen), paling toward the haze over the far streets. LOW
    // keeps the flat background, as cheap as ever.
    const auto top = street[1].at(400, 2);
    const auto haze = street[1].at(320, 100);
    EXPECT_LT(top[0], 140 - 10) << "red " << top[0] << " overhead";
    EXPECT_GT(haze[0], top[0] + 15) << "red " << haze[0] << " in the haze";
    EXPECT_GT(top[2], top[0] + 60) << "blue " << top[2] << " overhead";
    const auto flat = street[0].at(400, 2);
    EXPECT_NEAR(flat[0], 140, 2) << "LOW's background";
    EXPECT_NEAR(flat[2], 230, 2) << "LOW's background";
}

}  // namespace
