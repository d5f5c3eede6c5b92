// The garage through the built game binary: its panels at every screen
// layout, seen in screenshots, and bought paint kept between two launches.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <vector>

#include "support/game_process.h"
#include "support/gl_context.h"
#include "support/test_world.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing_support::GameRun;
using testing_support::Image;
using testing_support::read_json;
using testing_support::read_png;
using testing_support::run_game;
using testing_support::TempDir;
using testing_support::write_file;

std::string listing(const GameRun& r) { return "output:\n" + r.output; }

struct Layout {
    const char* name;
    int width, height;
    const char* line;
};

void PrintTo(const Layout& l, std::ostream* os) { *os << l.name; }

bool blue(const std::array<int, 3>& p) { return p[2] > p[0] + 80; }
bool grey(const std::array<int, 3>& p) { return std::abs(p[0] - p[2]) < 30 && p[2] < 140; }

class GarageLayoutTest : public ::testing::TestWithParam<Layout> {
protected:
    TempDir data;
    TempDir scratch;
};

// 500 money, no crystals, no ads (so nothing covers the garage): an upgrade
// opens the no-crystals prompt, whose exchange offer looks unavailable; the
// "+1" tile opens the watch-video panel; the exchange panel's OK looks
// unavailable. Neither panel covers the left panel's exchange control.
TEST_P(GarageLayoutTest, PanelsLeaveTheExchangeInViewAndDimWhatCannotBePaid) {
    if (const std::string why = testing_support::prepare_offscreen_runs(); !why.empty()) {
        GTEST_SKIP() << why;
    }
    const Layout l = GetParam();
    const std::string size = std::to_string(l.width) + "x" + std::to_string(l.height);
    const fs::path settings = scratch.path() / "settings.json";
    std::ifstream shipped(fs::path(GAME_CONTENT_DIR) / "settings.json");
    json s = json::parse(shipped);
    s["ads_fill_rate"] = 0;
    write_file(settings, s.dump());
    const fs::path script = scratch.path() / "garage.txt";
    write_file(script,
               "at 2 press button_engine_lvl\n"
               "at 3 press button_addcoins_no\n"
               "at 3.2 press panel_rewarded\n"
               "at 4 press button_addcoins_no\n"
               "at 4.2 press button_exchange_open\n");
    const fs::path shots = testing_support::screenshot_dir();
    const auto shot = [&](const char* what) {
        return shots / ("garage_" + std::string(what) + "_" + l.name + ".png");
    };
    const fs::path dump = scratch.path() / "state.json";
    const GameRun r = run_game({"--scene",      "2",
                                "--screen",     size,
                                "--window",     size,
                                "--data-dir",   data.path().string(),
                                "--settings",   settings.string(),
                                "--pref",       "money_save=500",
                                "--input",      script.string(),
                                "--seconds",    "4.6",
                                "--dump-state", dump.string(),
                                "--screenshot", shot("prompt").string() + "@2.5",
                                "--screenshot", shot("video").string() + "@3.5",
                                "--screenshot", shot("exchange").string() + "@4.5"});
    ASSERT_EQ(r.exit_code, 0) << listing(r);
    EXPECT_EQ(r.count(l.line), 1) << listing(r);

    // Canvas units to pixels: the canvas is 720 units tall.
    const float k = static_cast<float>(l.height) / 720.0f;
    const float mid = static_cast<float>(l.width) / k / 2.0f;
    auto at = [k](const Image& image, float x, float y) {
        return image.at(static_cast<int>(x * k), static_cast<int>(y * k));
    };
    // The left panel's exchange control, and the left edge of the prompts' first
    // two controls (their labels sit further in).
    const float exchange_x = 60.0f, exchange_y = 250.0f;
    const float first_x = mid - 170.0f + 0.12f * 640.0f;
    const float offer_x = mid - 170.0f + 0.405f * 640.0f;
    const float controls_y = 190.0f + 0.75f * 330.0f;

    const Image prompt = read_png(shot("prompt"));
    ASSERT_EQ(prompt.width, l.width);
    EXPECT_TRUE(blue(at(prompt, exchange_x, exchange_y))) << "exchange control in view";
    EXPECT_TRUE(blue(at(prompt, first_x, controls_y))) << "VIDEO is available";
    EXPECT_TRUE(grey(at(prompt, offer_x, controls_y))) << "500 money pays no crystal";

    const Image video = read_png(shot("video"));
    EXPECT_TRUE(blue(at(video, exchange_x, exchange_y))) << "the watch-video panel leaves it";
    EXPECT_TRUE(blue(at(video, first_x, controls_y))) << "WATCH";

    const Image exchange = read_png(shot("exchange"));
    EXPECT_TRUE(grey(at(exchange, first_x, controls_y))) << "OK while it says no money";

    const json state = read_json(dump);
    for (const json& o : state["objects"]) {
        if (o["path"] != "Garage") continue;
        EXPECT_EQ(o["components"]["menugarage"]["exchange"], true);
        EXPECT_EQ(o["components"]["menugarage"]["coins_buy"], false);
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, GarageLayoutTest,
                         ::testing::Values(Layout{"normal", 1280, 720, "Normal_display"},
                                           Layout{"long", 2340, 1080, "Long_display"},
                                           Layout{"pad", 2048, 1536, "Pad_display"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Pixels of a screenshot whose colour points the way of `paint` (lit or in shade).
int pixels_painted(const Image& image, const std::array<double, 3>& paint) {
    const double norm = std::hypot(paint[0], paint[1], paint[2]);
    int count = 0;
    for (int y = 0; y < image.height; y += 2) {
        for (int x = 0; x < image.width; x += 2) {
            const auto p = image.at(x, y);
            const double length = std::hypot(p[0], p[1], p[2]);
            if (length < 60.0) continue;
            const double cosine =
                (p[0] * paint[0] + p[1] * paint[1] + p[2] * paint[2]) / (length * norm);
            if (cosine > 0.99) ++count;
        }
    }
    return count;
}

// A crystal spent on paint: the colour is in the store at once, and the next
// launch on that store shows the car in it; a store without it shows the
// scene's paint.
TEST(GaragePaintTest, PaintBoughtIsOnTheCarAtTheNextLaunch) {
    if (const std::string why = testing_support::prepare_offscreen_runs(); !why.empty()) {
        GTEST_SKIP() << why;
    }
    TempDir data, fresh, scratch;
    const fs::path script = scratch.path() / "paint.txt";
    write_file(script, "at 0.5 press button_color_lvl\n");
    const fs::path dump = scratch.path() / "state.json";
    GameRun r = run_game({"--headless", "--scene", "2", "--seed", "1", "--data-dir",
                          data.path().string(), "--pref", "crystal_save=1", "--input",
                          script.string(), "--seconds", "1", "--dump-state", dump.string()});
    ASSERT_EQ(r.exit_code, 0) << listing(r);
    const json bought = read_json(dump)["prefs"];
    EXPECT_EQ(bought["crystal_save"], 0.0);
    ASSERT_TRUE(bought.contains("color_save_r") && bought.contains("color_save_g") &&
                bought.contains("color_save_b"))
        << bought.dump();
    const std::array<double, 3> paint{bought["color_save_r"].get<double>(),
                                      bought["color_save_g"].get<double>(),
                                      bought["color_save_b"].get<double>()};
    // This seed draws a strong colour, far from the showroom's whites and the scene's red.
    ASSERT_GT(std::max({paint[0], paint[1], paint[2]}) - std::min({paint[0], paint[1], paint[2]}),
              0.5);
    ASSERT_GT(paint[2], 0.5);

    const fs::path shots = testing_support::screenshot_dir();
    int painted[2] = {0, 0};
    const fs::path folders[2] = {data.path(), fresh.path()};
    for (int i = 0; i < 2; ++i) {
        const fs::path shot = shots / (i == 0 ? "paint_kept.png" : "paint_default.png");
        r = run_game({"--scene", "2", "--data-dir", folders[i].string(), "--seconds", "1.6",
                      "--screenshot", shot.string() + "@1.4"});
        ASSERT_EQ(r.exit_code, 0) << listing(r);
        painted[i] = pixels_painted(read_png(shot), paint);
    }
    EXPECT_GT(painted[0], 1500) << "the car in the bought colour";
    EXPECT_LT(painted[1] * 10, painted[0]) << "a store without it: the scene's paint";
}

}  // namespace
