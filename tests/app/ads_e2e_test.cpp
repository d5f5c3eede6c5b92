// The game binary with its simulated ad networks: a rewarded video bought
// through the garage's real controls, and the connectivity checker with the
// network down and back, against a local HTTPS probe page.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "support/game_process.h"
#include "support/gl_context.h"
#include "support/https_server.h"
#include "support/test_world.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing_support::GameRun;
using testing_support::read_json;
using testing_support::run_game;
using testing_support::TempDir;
using testing_support::write_file;

constexpr const char* kWatchLabel =
    "Canvas/garage/panel_addcoins_watchvideo/button_addcoins_watch/text_whatchvideo";

std::string listing(const GameRun& r) { return "output:\n" + r.output; }

// The shipped settings with `changes` applied.
fs::path settings_with(const fs::path& folder, const json& changes) {
    std::ifstream in(fs::path(GAME_CONTENT_DIR) / "settings.json");
    json settings = json::parse(in);
    settings.update(changes);
    const fs::path file = folder / "settings.json";
    write_file(file, settings.dump(1));
    return file;
}

std::string text_of(const json& state, const std::string& path) {
    for (const json& object : state["objects"]) {
        if (object["path"] == path) return object["components"]["UIText"]["text"];
    }
    ADD_FAILURE() << "no " << path << " in the dump";
    return "";
}

class AdsBinaryTest : public ::testing::Test {
protected:
    GameRun run(const std::string& script_text, double seconds, const json& settings = {}) {
        const fs::path script = scratch.path() / "script.txt";
        write_file(script, script_text);
        json changes = settings;
        // Nothing here may leave the machine: a probe goes to a closed local port.
        if (!changes.contains("probe_url")) {
            changes["probe_url"] =
                "https://127.0.0.1:" + std::to_string(testing_support::closed_port()) + "/";
        }
        return run_game({"--headless", "--scene", "2", "--data-dir", data.path().string(),
                         "--settings", settings_with(scratch.path(), changes).string(),
                         "--dump-state", dump_file().string(), "--seconds", std::to_string(seconds),
                         "--input", script.string()});
    }
    fs::path dump_file() const { return scratch.path() / "state.json"; }

    TempDir data;
    TempDir scratch;
};

// With no crystals an upgrade opens the no-crystals prompt; VIDEO opens the
// watch-video panel and asks for the first video; WATCH shows it. The
// start-up interstitial (1.5 s to 6.5 s) comes and goes first.
constexpr const char* kWatchScript =
    "at 7 press button_engine_lvl\n"
    "at 7.5 press button_addcoins_ok\n"
    "at 10 press button_addcoins_watch\n";

TEST_F(AdsBinaryTest, AWatchedVideoInTheGaragePaysOneCrystalIntoTheStore) {
    GameRun r = run(kWatchScript, 8.5);
    ASSERT_EQ(r.exit_code, 0) << listing(r);
    EXPECT_EQ(r.count("HandleInterstitialShown event received"), 1) << listing(r);
    EXPECT_EQ(text_of(read_json(dump_file()), kWatchLabel), "Недоступно");

    r = run(kWatchScript, 9.5);
    ASSERT_EQ(r.exit_code, 0) << listing(r);
    EXPECT_EQ(text_of(read_json(dump_file()), kWatchLabel), "СМОТРЕТЬ") << listing(r);

    // The video plays 10 s to 15 s; the label then counts down from 16.
    r = run(kWatchScript, 15.4);
    ASSERT_EQ(r.exit_code, 0) << listing(r);
    const json state = read_json(dump_file());
    EXPECT_EQ(state["prefs"]["crystal_save"], 1.0) << listing(r);
    EXPECT_EQ(state["statics"]["money"]["crystal1"], 1.0);
    EXPECT_EQ(text_of(state, kWatchLabel), "Wait: 16");
    const int reward = r.index_of("HandleRewarded event received: amout = 1, type = crystal");
    const int paid = r.index_of("+1 crystal");
    const int dismissed = r.index_of("HandleRewardedAdDismissed event received");
    ASSERT_GE(reward, 0) << listing(r);
    EXPECT_EQ(paid, reward + 1);
    EXPECT_GT(dismissed, paid);
    EXPECT_EQ(r.count("+1 crystal"), 1);
}

TEST_F(AdsBinaryTest, WhileAnAdIsUpNeitherATapNorAPressReachesTheGameUntilItGoes) {
    // DRIVE sits in the bottom-right corner of the garage.
    const auto garage_open = [this] {
        const json state = read_json(dump_file());
        for (const json& object : state["objects"]) {
            if (object["path"] == "Garage") return object["components"]["menugarage"]["garage"];
        }
        return json();
    };
    GameRun r = run("at 3 tap 1130 645\n", 4);
    ASSERT_EQ(r.exit_code, 0) << listing(r);
    EXPECT_EQ(garage_open(), true) << "the ad took the tap";
    r = run("at 7 tap 1130 645\n", 7.5);
    ASSERT_EQ(r.exit_code, 0) << listing(r);
    EXPECT_EQ(garage_open(), false) << "once the ad has gone, the tap reaches DRIVE";

    // A scripted press waits for the ad, as a player closes it first.
    r = run("at 3 press button_back\n", 4);
    ASSERT_EQ(r.exit_code, 0) << listing(r);
    EXPECT_EQ(garage_open(), true) << "the press went through the ad";
    EXPECT_EQ(r.count_containing("control \"button_back\" is covered by an ad; pressed once it "
                                 "closes"),
              1)
        << listing(r);
    r = run("at 3 press button_back\n", 7.5);
    ASSERT_EQ(r.exit_code, 0) << listing(r);
    EXPECT_EQ(garage_open(), false) << "pressed once the ad had gone";
}

// From the title screen with the shipped ad settings: PLAY, then DRIVE while
// the game scene's start-up interstitial is up. DRIVE lands once it closes.
TEST_F(AdsBinaryTest, PlayThenDriveThroughTheStartUpAd) {
    const fs::path script = scratch.path() / "play_drive.txt";
    write_file(script, "at 0.3 press Play\nat 3 press button_back\n");
    const json probe = {
        {"probe_url", "https://127.0.0.1:" + std::to_string(testing_support::closed_port()) + "/"}};
    const GameRun r =
        run_game({"--headless", "--scene", "0", "--data-dir", data.path().string(), "--settings",
                  settings_with(scratch.path(), probe).string(), "--dump-state",
                  dump_file().string(), "--seconds", "12", "--input", script.string()});
    ASSERT_EQ(r.exit_code, 0) << listing(r);
    EXPECT_EQ(r.count_containing("\"button_back\" is covered by an ad; pressed once it closes"), 1)
        << listing(r);
    const json state = read_json(dump_file());
    for (const json& object : state["objects"]) {
        if (object["path"] == "Garage") {
            EXPECT_EQ(object["components"]["menugarage"]["garage"], false) << "DRIVE was pressed";
        }
    }
}

TEST_F(AdsBinaryTest, OfflineOneCheckerProbesEveryFiveSecondsAndStopsOnceTheNetworkIsBack) {
    TempDir certs;
    testing_support::LocalHttpsServer server(certs.path());
    ASSERT_TRUE(server.running());
    const GameRun r = run("", 25,
                          {{"network_offline_seconds", 12},
                           {"probe_url", server.url("/")},
                           {"net_ca_file", server.certificate().string()}});
    ASSERT_EQ(r.exit_code, 0) << listing(r);
    EXPECT_EQ(r.count("HandleInterstitialFailedToLoad event received with message: no network "
                      "connection"),
              1)
        << listing(r);
    EXPECT_EQ(r.count("Error loading Ad Unit: Interstitial - TIMEOUT - no network connection"), 1);
    // Probes at 1.5, 6.5 and 11.5 s meet the outage; the one at 16.5 s reaches the page.
    EXPECT_EQ(r.count("no internet connection"), 3) << listing(r);
    const int back = r.index_of("internet connection! => request mediation");
    ASSERT_GE(back, 0) << listing(r);
    EXPECT_EQ(r.count("internet connection! => request mediation"), 1);
    const int loaded = r.index_of("HandleInterstitialLoaded event received");
    EXPECT_GT(loaded, back);
    for (int i = back; i < static_cast<int>(r.lines.size()); ++i) {
        EXPECT_NE(r.lines[static_cast<std::size_t>(i)], "no internet connection")
            << "the checker stopped";
    }
    EXPECT_EQ(r.count("HandleInterstitialShown event received"), 0)
        << "the start-up show was spent by the failed load";
}

// The same video, windowed on the offscreen driver, where nothing closes an
// ad but a finger on its close control; screenshots for a person to look at.
TEST_F(AdsBinaryTest, WindowedTheAdCoversTheScreenAndTheLabelReadsInCyrillic) {
    if (const std::string why = testing_support::prepare_offscreen_runs(); !why.empty()) {
        GTEST_SKIP() << why;
    }
    const fs::path shots = testing_support::screenshot_dir();
    const fs::path script = scratch.path() / "watch.txt";
    // The close control sits in the top-right corner: 96 px square, 16 px in.
    write_file(script,
               "at 7 tap 1216 64\n"
               "at 7.5 press button_engine_lvl\n"
               "at 8 press button_addcoins_ok\n"
               "at 10.5 press button_addcoins_watch\n"
               "at 16 tap 1216 64\n");
    const json settings = {
        {"probe_url", "https://127.0.0.1:" + std::to_string(testing_support::closed_port()) + "/"}};
    const GameRun r =
        run_game({"--scene", "2", "--data-dir", data.path().string(), "--settings",
                  settings_with(scratch.path(), settings).string(), "--dump-state",
                  dump_file().string(), "--seconds", "17.6", "--input", script.string(),
                  "--screenshot", (shots / "ads_label_ready.png").string() + "@10", "--screenshot",
                  (shots / "ads_overlay.png").string() + "@12", "--screenshot",
                  (shots / "ads_label_wait.png").string() + "@16.9"});
    ASSERT_EQ(r.exit_code, 0) << listing(r);
    const json state = read_json(dump_file());
    EXPECT_EQ(state["prefs"]["crystal_save"], 1.0) << listing(r);
    EXPECT_EQ(r.count("HandleInterstitialDismissed event received"), 1) << "closed by the tap";
    EXPECT_EQ(r.count("HandleRewardedAdDismissed event received"), 1);
    // The 16 s cooldown counts game time, which the video held until its X.
    EXPECT_EQ(text_of(state, kWatchLabel), "Wait: 15");

    const testing_support::Image ad = testing_support::read_png(shots / "ads_overlay.png");
    ASSERT_EQ(ad.width, 1280);
    const auto card = ad.at(640, 300);
    EXPECT_GT(card[0], 200) << "the light ad card covers the middle";
    const auto edge = ad.at(20, 700);
    EXPECT_LT(edge[0] + edge[1] + edge[2], 150) << "the rest of the screen is darkened";
    EXPECT_EQ(testing_support::read_png(shots / "ads_label_ready.png").width, 1280);
}

}  // namespace
