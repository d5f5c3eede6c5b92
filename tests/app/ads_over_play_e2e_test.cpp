// Ads met in play, through the game binary with the shipped ad settings: an
// ad holds the game under it (a moving car, the player's own pause), the
// finger that closes it reaches nothing beneath, the start-up ad spares a
// player who has driven off, only a real get-in asks for the get-in-car ad,
// and the rate prompt shows where the player is and never beside an ad.
//
// Which easy draw a press makes depends on the whole scene's use of the one
// generator, so a test that needs an ad (or the rate panel) first looks for
// a seed that gives it with its own script, as a player's luck would.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <glm/geometric.hpp>
#include <glm/vec3.hpp>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/game_process.h"
#include "support/gl_context.h"
#include "support/https_server.h"
#include "support/test_world.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing_support::dumped_object;
using testing_support::GameRun;
using testing_support::read_json;
using testing_support::run_game;
using testing_support::TempDir;
using testing_support::write_file;

constexpr const char* kShown = "HandleInterstitialShown event received";
constexpr const char* kDismissed = "HandleInterstitialDismissed event received";
// The ad's countdown with the shipped settings; headless, it then closes itself.
constexpr double kAdSeconds = 5.0;

std::string listing(const GameRun& r) { return "output:\n" + r.output; }

struct Played {
    GameRun game;
    json state;
    const json& object(const std::string& path) const { return dumped_object(state, path); }
    double held_for() const {
        return state["unscaled_time"].get<double>() - state["time"].get<double>();
    }
};

class AdsOverPlayTest : public ::testing::Test {
protected:
    // A run of the game scene for `seconds` of the run's clock, which goes on
    // under an ad and a pause while game time stands; `more` options
    // after the rest ("--windowed" first runs it in a window).
    Played run(const std::string& script, double seconds, int seed,
               std::vector<std::string> more = {}) {
        TempDir data;
        const fs::path script_file = scratch.path() / "script.txt";
        write_file(script_file, script);
        const bool windowed = !more.empty() && more.front() == "--windowed";
        if (windowed) more.erase(more.begin());
        std::vector<std::string> args{"--scene",      "2",
                                      "--seed",       std::to_string(seed),
                                      "--data-dir",   data.path().string(),
                                      "--settings",   settings().string(),
                                      "--dump-state", dump().string(),
                                      "--seconds",    std::to_string(seconds),
                                      "--input",      script_file.string()};
        if (!windowed) args.insert(args.begin(), "--headless");
        args.insert(args.end(), more.begin(), more.end());
        Played r{run_game(args), json()};
        EXPECT_EQ(r.game.exit_code, 0) << listing(r.game);
        if (fs::exists(dump())) r.state = read_json(dump());
        fs::remove(dump());
        return r;
    }

    // The first seed whose run of `script` (with `more` options: the screen
    // shape changes what is seen, and so the draws) satisfies `wanted`.
    int seed_where(const std::string& script, double seconds,
                   const std::function<bool(const Played&)>& wanted,
                   const std::vector<std::string>& more = {}) {
        for (int seed = 1; seed <= 24; ++seed) {
            if (wanted(run(script, seconds, seed, more))) return seed;
        }
        ADD_FAILURE() << "no seed from 1 to 24 gives that";
        return 1;
    }

    // The shipped ad settings, the probe pointed at a closed local port.
    fs::path settings() {
        const fs::path file = scratch.path() / "settings.json";
        if (!fs::exists(file)) {
            std::ifstream in(fs::path(GAME_CONTENT_DIR) / "settings.json");
            json s = json::parse(in);
            s["probe_url"] =
                "https://127.0.0.1:" + std::to_string(testing_support::closed_port()) + "/";
            write_file(file, s.dump(1));
        }
        return file;
    }
    fs::path dump() const { return scratch.path() / "state.json"; }

    TempDir scratch;
};

// Off down the road, the accelerator held; LIGHT at 17.5 s (the first
// cooldown over) makes an easy draw.
const std::string kDriveOff =
    "at 0.5 press button_back\n"
    "at 1 axis Vertical 1 for 60\n";

glm::vec3 position(const Played& r, const std::string& path) {
    const json& p = r.object(path)["position"];
    return {p[0].get<float>(), p[1].get<float>(), p[2].get<float>()};
}

TEST_F(AdsOverPlayTest, TheStartUpAdIsForAPlayerStillInTheGarage) {
    struct Case {
        const char* label;
        std::string script;
        int shown;
    };
    for (const Case& c :
         {Case{"stays in the garage", "", 1}, Case{"drives off before it loads", kDriveOff, 0}}) {
        const Played r = run(c.script, 9, 1);
        // A shown ad asks for the next one on its show and its dismissal.
        EXPECT_EQ(r.game.count("HandleInterstitialLoaded event received"), 1 + 2 * c.shown)
            << c.label << "\n"
            << listing(r.game);
        EXPECT_EQ(r.game.count(kShown), c.shown) << c.label;
        EXPECT_NEAR(r.held_for(), c.shown * kAdSeconds, 0.05) << c.label;
    }
}

TEST_F(AdsOverPlayTest, AnAdHoldsTheMovingCarUntilItGoes) {
    const std::string script = kDriveOff + "at 17.5 press button_migalka\n";
    const int lucky =
        seed_where(script, 22.6, [](const Played& r) { return r.game.count(kDismissed) == 1; });

    const Played before = run(script, 17.5, lucky);
    const Played after = run(script, 22.7, lucky);
    ASSERT_EQ(after.game.count(kShown), 1) << listing(after.game);
    EXPECT_NEAR(before.held_for(), 0.0, 0.02);
    EXPECT_NEAR(after.held_for(), kAdSeconds, 0.05) << "game time stood still under the ad";
    const float moved = glm::distance(position(before, "car01"), position(after, "car01"));
    const float run_up =
        glm::distance(position(run(kDriveOff, 16.5, lucky), "car01"), position(before, "car01"));
    // 0.2 s of game time after 1 s at the same speed: the car did not drive on for 5 s.
    EXPECT_GT(run_up, 5.0f) << "the car was moving";
    EXPECT_LT(moved, run_up * 0.35f) << "moved " << moved << " m under the ad";
    EXPECT_GT(moved, 0.0f) << "and drives on after it";
    EXPECT_EQ(after.state["time_scale"], 1.0) << "the game's own time scale is left alone";
    EXPECT_EQ(after.state["held"], false);
}

// PAUSE makes an easy draw too: an ad over a paused game leaves it paused.
TEST_F(AdsOverPlayTest, ClosingAnAdLeavesThePlayersPauseAlone) {
    const std::string script = kDriveOff +
                               "at 17.5 press button_pause\n"
                               "at 25 press button_pause\n";
    const int lucky =
        seed_where(script, 22.6, [](const Played& r) { return r.game.count(kDismissed) == 1; });
    const Played r = run(script, 25.5, lucky);
    ASSERT_EQ(r.game.count(kDismissed), 1) << listing(r.game);
    // Paused 17.5 s to 25 s of the run's clock, the ad (17.5 s to 22.5 s) inside it.
    EXPECT_NEAR(r.held_for(), 25.0 - 17.5, 0.05) << "the ad's end did not resume the game";
    EXPECT_EQ(r.state["time_scale"], 1.0) << "the second PAUSE resumed it";
}

// With the ad up (17.5 s to 22.5 s of the run's clock, closing itself
// headless), a finger on its close control, which lies over VIEW at
// 2340x1080. A finger that came down on the drawn ad stays the ad's.
TEST_F(AdsOverPlayTest, TheFingerOnTheClosingAdReachesNoControlUnderIt) {
    const std::string drive = kDriveOff + "at 17.5 press button_migalka\n";
    const std::vector<std::string> phone{"--screen", "2340x1080"};
    const int lucky = seed_where(
        drive, 22.6, [](const Played& r) { return r.game.count(kDismissed) == 1; }, phone);
    struct Case {
        const char* label;
        std::string touch;
        int views;  // presses VIEW took
    };
    // X spans x 2194-2324, y 16-146; VIEW x 2168-2320, y 18-170.
    const Case cases[] = {
        {"tapped while up", "at 20 tap 2250 90\n", 0},
        {"held across its end", "at 21 hold 2250 90 for 2\n", 0},
        {"down in its last frame", "at 22.5 tap 2250 90\n", 0},
        {"down in the frame it ends", "at 22.51 tap 2250 90\n", 0},
        {"after it has gone", "at 23.5 tap 2250 90\n", 1},
    };
    for (const Case& c : cases) {
        const Played r = run(drive + c.touch, 24.5, lucky, phone);
        ASSERT_EQ(r.game.count(kDismissed), 1) << c.label << "\n" << listing(r.game);
        EXPECT_EQ(r.object("Main Camera")["components"]["CamManager"]["cameraChangeCount"], c.views)
            << c.label;
    }
}

// The beside-the-door GET IN, refused in the 3 s lockout and then taken.
TEST_F(AdsOverPlayTest, OnlyAGetInThatHappensAsksForTheGetInCarAd) {
    const Played r =
        run("at 0.5 press button_back\n"
            "at 1.5 press GetOutVehicle\n"
            "at 2 press GetInVehicle\n"  // the lockout refuses it
            "at 5 press GetInVehicle\n",
            6, 1);
    EXPECT_EQ(r.game.count_containing("ADS Random get in car"), 1) << listing(r.game);
    EXPECT_EQ(r.object("GameControl")["components"]["PlayerOnFoot"]["on_foot"], false);
}

// GARAGE after 30 s opens the rate panel with a chance of 24 in 100.
TEST_F(AdsOverPlayTest, TheRatePromptShowsInTheGarageAndIsAnsweredBeforeAnyAd) {
    const std::string raise =
        "at 0.5 press button_back\n"
        "at 30.5 press button_garage_enter\n";
    const auto rate_up = [](const Played& r) { return r.object("Canvas/rate")["active"] == true; };
    const int lucky = seed_where(raise, 31, rate_up);
    const auto garage = [](const Played& r) {
        return r.object("Garage")["components"]["menugarage"]["garage"];
    };

    // DRIVE's spot is under the prompt's cover: the tap leaves nothing behind.
    Played r = run(raise + "at 32 tap 1130 645\n", 33, lucky);
    EXPECT_TRUE(rate_up(r)) << listing(r.game);
    EXPECT_EQ(garage(r), true) << "the prompt took the tap";
    EXPECT_EQ(r.game.count(kShown), 0) << "no ad; the start-up one spared the driver";

    // LATER, then DRIVE: the leaving ad comes with the prompt gone.
    r = run(raise + "at 32 press button_rate_later\nat 33 tap 1130 645\n", 34, lucky);
    EXPECT_FALSE(rate_up(r));
    EXPECT_EQ(garage(r), false);
    EXPECT_EQ(r.game.count(kShown) + r.game.count_containing("Error showing Ad Unit"), 1)
        << "the leaving ad was asked for\n"
        << listing(r.game);
}

// Windowed on the offscreen driver at the phone's shape: screenshots for a
// person to look at, and the X tapped shut with VIEW under it untouched.
TEST_F(AdsOverPlayTest, WindowedTheAdOverTheRoadClosesByItsXAlone) {
    if (const std::string why = testing_support::prepare_offscreen_runs(); !why.empty()) {
        GTEST_SKIP() << why;
    }
    const fs::path shots = testing_support::screenshot_dir();
    const std::string drive = kDriveOff + "at 17.5 press button_migalka\n";
    // Looked for headless at the same screen: a window draws what the
    // headless run only works out, with the same draws.
    const int lucky =
        seed_where(drive, 22.6, [](const Played& r) { return r.game.count(kDismissed) == 1; },
                   {"--screen", "2340x1080"});
    // The start-up ad is spared (driven off); the LIGHT ad stays until its X is tapped.
    Played r = run(drive + "at 23 tap 2250 90\n", 23.6, lucky,
                   {"--windowed", "--window", "2340x1080", "--screenshot",
                    (shots / "ad_over_road.png").string() + "@20", "--screenshot",
                    (shots / "ad_closed_road.png").string() + "@23.5"});
    EXPECT_EQ(r.game.count(kDismissed), 1) << listing(r.game);
    EXPECT_NEAR(r.held_for(), 23.0 - 17.5, 0.05) << "held until the X was tapped";
    EXPECT_EQ(r.object("Main Camera")["components"]["CamManager"]["cameraChangeCount"], 0)
        << "the tap on X did not reach VIEW";
    const testing_support::Image ad = testing_support::read_png(shots / "ad_over_road.png");
    ASSERT_EQ(ad.width, 2340);
    EXPECT_GT(ad.at(1170, 400)[0], 200) << "the ad card covers the road";
}

}  // namespace
