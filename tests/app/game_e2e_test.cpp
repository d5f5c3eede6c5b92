// Runs the built game binary as a player or CI would, and reads what it
// prints, the state it dumps and the files it leaves in its data folder.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "support/game_process.h"
#include "support/gl_context.h"
#include "support/test_world.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing_support::GameRun;
using testing_support::read_file;
using testing_support::read_json;
using testing_support::run_game;
using testing_support::TempDir;
using testing_support::write_file;

constexpr const char* kSaveLine = "money, crystal - save";
// A run with its own data folder, and its dump kept outside it so the data
// folder holds only what the game wrote there.
class GameBinaryTest : public ::testing::Test {
protected:
    GameRun run(std::vector<std::string> args) {
        std::vector<std::string> all{"--headless", "--data-dir", data.path().string(),
                                     "--dump-state", dump_file().string()};
        all.insert(all.end(), args.begin(), args.end());
        return run_game(all);
    }
    fs::path dump_file() const { return scratch.path() / "state.json"; }
    json dump() const { return read_json(dump_file()); }

    TempDir data;
    TempDir scratch;
};

std::string listing(const GameRun& r) { return "output:\n" + r.output; }

TEST_F(GameBinaryTest, GameSceneSavesEveryTenSecondsOfGameTime) {
    const GameRun r = run({"--scene", "2", "--seconds", "31"});
    ASSERT_EQ(r.exit_code, 0) << listing(r);
    EXPECT_EQ(r.count(kSaveLine), 3) << listing(r);
    EXPECT_EQ(r.count("Normal_display"), 1) << listing(r);

    const json state = dump();
    EXPECT_EQ(state["scene"], 2);
    EXPECT_EQ(state["prefs"]["money_save"], 900.0);
    EXPECT_EQ(state["prefs"]["crystal_save"], 0.0);
    // What a next run would read.
    const json stored = read_json(data.path() / "prefs.json");
    EXPECT_EQ(stored["values"]["money_save"], 900.0);
    EXPECT_EQ(stored["values"]["crystal_save"], 0.0);
}

TEST_F(GameBinaryTest, BalancesHoldTheirClassDefaultsBeforeAnyWalletRuns) {
    const GameRun r = run({"--scene", "0", "--seconds", "0.1"});
    ASSERT_EQ(r.exit_code, 0) << listing(r);
    const json state = dump();
    EXPECT_EQ(state["statics"]["money"]["money1"], 900.0);
    EXPECT_EQ(state["statics"]["money"]["crystal1"], 0.0);
    EXPECT_EQ(state["prefs"], json::object()) << "a headless run chooses no graphics quality";
}

struct ScreenRun {
    const char* name;
    const char* screen;
    const char* line;
};

// Names the case in test output instead of dumping its bytes.
void PrintTo(const ScreenRun& c, std::ostream* os) { *os << c.name; }

class GameScreenTest : public GameBinaryTest, public ::testing::WithParamInterface<ScreenRun> {};

TEST_P(GameScreenTest, ScreenSizePicksTheLayout) {
    const GameRun r = run({"--scene", "2", "--seconds", "0.2", "--screen", GetParam().screen});
    ASSERT_EQ(r.exit_code, 0) << listing(r);
    for (const char* line : {"Pad_display", "Normal_display", "Long_display"}) {
        EXPECT_EQ(r.count(line), std::string(line) == GetParam().line ? 1 : 0) << line << "\n"
                                                                               << listing(r);
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, GameScreenTest,
                         ::testing::Values(ScreenRun{"long", "2160x1080", "Long_display"},
                                           ScreenRun{"pad", "2048x1536", "Pad_display"},
                                           ScreenRun{"normal", "1920x1080", "Normal_display"}),
                         [](const ::testing::TestParamInfo<ScreenRun>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(GameBinaryTest, PlayLeadsThroughTheLoadingSceneToTheGame) {
    const fs::path script = scratch.path() / "play.txt";
    write_file(script, "at 0.5 press Play\n");
    const GameRun r = run({"--scene", "0", "--seconds", "2", "--input", script.string()});
    ASSERT_EQ(r.exit_code, 0) << listing(r);
    EXPECT_EQ(dump()["scene"], 2);

    const int opening = r.index_of("Scene 0 loaded");
    const int loading = r.index_of("Scene 1 loaded");
    const int game = r.index_of("Scene 2 loaded");
    ASSERT_NE(opening, -1) << listing(r);
    ASSERT_NE(loading, -1) << listing(r);
    ASSERT_NE(game, -1) << listing(r);
    EXPECT_LT(opening, loading) << listing(r);
    EXPECT_LT(loading, game) << listing(r);
    EXPECT_EQ(r.count("Scene 2 loaded"), 1) << listing(r);
}

TEST_F(GameBinaryTest, UnreadableStoreIsMovedAsideAndTheGameStartsFromDefaults) {
    const std::string garbage = "\x01garbage {{ not a store";
    write_file(data.path() / "prefs.json", garbage);
    // Long enough for one periodic save, which writes a fresh store.
    const GameRun r = run({"--scene", "2", "--seconds", "11"});
    ASSERT_EQ(r.exit_code, 0) << listing(r);
    EXPECT_EQ(r.count_containing((data.path() / "prefs.json").string()), 1) << listing(r);

    std::vector<fs::path> others;
    for (const auto& entry : fs::directory_iterator(data.path())) {
        if (entry.path().filename() != "prefs.json") others.push_back(entry.path());
    }
    ASSERT_EQ(others.size(), 1u) << "expected the old store beside the new one";
    EXPECT_EQ(read_file(others.front()), garbage);
    const json fresh = read_json(data.path() / "prefs.json");
    EXPECT_EQ(fresh["values"]["money_save"], 900.0);
    EXPECT_EQ(fresh["values"]["crystal_save"], 0.0);

    const json state = dump();
    EXPECT_EQ(state["statics"]["money"]["money1"], 900.0);
    EXPECT_EQ(state["statics"]["money"]["crystal1"], 0.0);
}

struct PrefRun {
    const char* name;
    const char* pref;
    const char* key;
    double stored;  // in the dump's prefs
    double money1, crystal1;
};

void PrintTo(const PrefRun& c, std::ostream* os) { *os << c.name; }

class GamePrefOptionTest : public GameBinaryTest, public ::testing::WithParamInterface<PrefRun> {};

TEST_P(GamePrefOptionTest, PrefReachesTheStoreAndTheWallet) {
    const PrefRun& c = GetParam();
    const GameRun r = run({"--scene", "2", "--seconds", "0.5", "--pref", c.pref});
    ASSERT_EQ(r.exit_code, 0) << listing(r);
    const json state = dump();
    EXPECT_EQ(state["prefs"][c.key], c.stored);
    EXPECT_EQ(state["statics"]["money"]["money1"], c.money1);
    EXPECT_EQ(state["statics"]["money"]["crystal1"], c.crystal1);
    EXPECT_EQ(read_json(data.path() / "prefs.json")["values"][c.key], c.stored);
}

INSTANTIATE_TEST_SUITE_P(
    Prefs, GamePrefOptionTest,
    ::testing::Values(PrefRun{"crystals", "crystal_save=3", "crystal_save", 3, 900, 3},
                      // Stored as given; the wallet's first frame trims its balance.
                      PrefRun{"crystals_over_cap", "crystal_save=150", "crystal_save", 150, 900,
                              99},
                      PrefRun{"no_money", "money_save=0", "money_save", 0, 0, 0}),
    [](const ::testing::TestParamInfo<PrefRun>& info) { return std::string(info.param.name); });

struct BadCommandLine {
    std::vector<std::string> args;
    const char* message;  // part of what the game must say
};

TEST(GameCommandLineTest, BadCommandLinesExitWithCodeTwoAndSayWhy) {
    TempDir data;
    const BadCommandLine cases[] = {
        {{"--bogus"}, "--bogus"},
        {{"--seconds"}, "--seconds"},
        {{"--seconds", "-1"}, "--seconds"},
        {{"--seconds", "soon"}, "--seconds"},
        {{"--dt", "0"}, "--dt"},
        {{"--dt", "2"}, "--dt"},
        {{"--dt", "1e-9"}, "--dt"},
        {{"--screen", "1280"}, "--screen"},
        {{"--screen", "0x720"}, "--screen"},
        {{"--scene", "-1"}, "--scene"},
        {{"--scene", "3"}, "--scene 3: not in the scene list (scenes 0 to 2)"},
        {{"--input", "/"}, "/: cannot read the input script (is a directory, not a file)"},
        {{"--pref", "crystal_save"}, "--pref"},
        {{"--pref", "=3"}, "--pref"},
        {{"--pref", "crystal_save=lots"}, "--pref"},
        {{"--seed", "-5"}, "--seed"},
    };
    for (const BadCommandLine& c : cases) {
        // A valid prefix, so a wrongly accepted line stops at once in a throwaway folder.
        std::vector<std::string> args{"--headless", "--seconds", "0", "--data-dir",
                                      data.path().string()};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const GameRun r = run_game(args);
        SCOPED_TRACE(testing::Message() << c.args.front() << " ... " << listing(r));
        EXPECT_EQ(r.exit_code, 2);
        EXPECT_NE(r.output.find(c.message), std::string::npos);
    }
}

struct BadScript {
    const char* name;
    const char* text;
    int line;
    const char* message;  // part of what the game must say
};

void PrintTo(const BadScript& c, std::ostream* os) { *os << c.name; }

class GameInputScriptTest : public GameBinaryTest,
                            public ::testing::WithParamInterface<BadScript> {};

TEST_P(GameInputScriptTest, FailsNamingTheFileAndLine) {
    const BadScript& c = GetParam();
    const fs::path script = scratch.path() / "input.txt";
    write_file(script, c.text);
    const GameRun r = run({"--scene", "0", "--seconds", "2", "--input", script.string()});
    EXPECT_NE(r.exit_code, 0) << listing(r);
    const std::string where = script.string() + ":" + std::to_string(c.line);
    EXPECT_NE(r.output.find(where), std::string::npos) << "want " << where << "\n" << listing(r);
    EXPECT_NE(r.output.find(c.message), std::string::npos) << listing(r);
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, GameInputScriptTest,
    ::testing::Values(
        BadScript{"not_a_time", "at soon press Play\n", 1, "at"},
        BadScript{"negative_time", "at -1 press Play\n", 1, "at"},
        BadScript{"no_at", "press Play\n", 1, "at"},
        // Comments and blank lines still count as lines.
        BadScript{"unknown_command", "# menu\n\nat 1 jump\n", 3, "jump"},
        BadScript{"unknown_key", "at 0.2 key R\nat 1 key Banana\n", 2, "Banana"},
        BadScript{"axis_out_of_range", "at 1 axis Vertical 2 for 1\n", 1, "axis"},
        BadScript{"axis_without_duration", "at 1 axis Vertical 1 for\n", 1, "at 1 axis"},
        BadScript{"missing_control", "# opening menu\nat 0.2 press Nope\n", 2, "Nope"},
        // After the first press the menu is gone with its scene.
        BadScript{"control_gone_with_its_scene", "at 0.2 press Play\nat 1.5 press Play\n", 2,
                  "Play"}),
    [](const ::testing::TestParamInfo<BadScript>& info) { return std::string(info.param.name); });

// The README's example script, as a reader copies it with its comments: PLAY
// leads to the game scene, R reloads it, and a pad is plugged in and out.
TEST_F(GameBinaryTest, TheReadmeInputScriptRunsAsWritten) {
    const std::string readme = read_file(fs::path(GAME_CONTENT_DIR) / ".." / "README.md");
    const std::size_t intro = readme.find("Input scripts hold one command a line");
    ASSERT_NE(intro, std::string::npos);
    const std::size_t begin = readme.find("```\n", intro);
    ASSERT_NE(begin, std::string::npos);
    const std::size_t end = readme.find("```", begin + 4);
    ASSERT_NE(end, std::string::npos);
    const std::string example = readme.substr(begin + 4, end - begin - 4);
    ASSERT_NE(example.find("# "), std::string::npos) << "the example keeps its comments";
    const fs::path script = scratch.path() / "example.txt";
    write_file(script, example);
    const GameRun r = run({"--seconds", "8", "--input", script.string()});
    ASSERT_EQ(r.exit_code, 0) << listing(r);
    EXPECT_EQ(r.count("Scene 2 loaded"), 2) << listing(r);
    EXPECT_EQ(dump()["scene"], 2);
    // Its pad came and went through SDL.
    EXPECT_EQ(r.count_containing("Gamepad connected"), 1) << listing(r);
    EXPECT_EQ(r.count("Gamepad disconnected"), 1) << listing(r);
}

// The windowed game on SDL's offscreen driver: a real GL context on Mesa, no display.
TEST_F(GameBinaryTest, WindowedRunWritesAScreenshotOfTheGameScene) {
    if (const std::string why = testing_support::prepare_offscreen_runs(); !why.empty()) {
        GTEST_SKIP() << why;
    }
    const fs::path shot = scratch.path() / "a.png";
    // The game opens in the garage; DRIVE hands the car over.
    const fs::path script = scratch.path() / "drive.txt";
    write_file(script, "at 0.2 press button_back\n");
    const GameRun r =
        run_game({"--scene", "2", "--seconds", "3.1", "--data-dir", data.path().string(), "--input",
                  script.string(), "--screenshot", shot.string() + "@3"});
    ASSERT_EQ(r.exit_code, 0) << listing(r);
    const testing_support::Image image = testing_support::read_png(shot);
    ASSERT_EQ(image.width, 1280) << listing(r);
    ASSERT_EQ(image.height, 720);
    // Sky above, road below, the interface's blue view control at the top right.
    const auto sky = image.at(640, 150);
    const auto road = image.at(400, 650);
    const auto view_control = image.at(1160, 30);
    EXPECT_GT(sky[2], sky[0] + 40) << "blue sky";
    EXPECT_LT(std::abs(road[0] - road[2]), 30) << "grey road";
    EXPECT_GT(view_control[2], view_control[0] + 80) << "the view control is drawn";
    EXPECT_EQ(r.count("Normal_display"), 1);
}

// The drive, headless: the script holds the throttle, then tows the car back.
TEST_F(GameBinaryTest, FullThrottleDrivesTheCarAndTheTowBringsItBack) {
    auto car = [this] {
        const json state = dump();
        for (const json& object : state["objects"]) {
            if (object["path"] == "car01") return object;
        }
        ADD_FAILURE() << "no car01 in the dump";
        return json::object();
    };
    const fs::path script = scratch.path() / "drive.txt";
    write_file(script, "at 0.2 press button_back\nat 0.5 axis Vertical 1 for 5\n");
    GameRun r = run({"--scene", "2", "--seconds", "5.6", "--input", script.string()});
    ASSERT_EQ(r.exit_code, 0) << listing(r);
    const json driven = car();
    const double moved = std::hypot(driven["position"][0].get<double>() + 20.3,
                                    driven["position"][2].get<double>() + 1327.8);
    EXPECT_GT(moved, 20.0) << driven.dump();

    write_file(
        script,
        "at 0.2 press button_back\nat 0.5 axis Vertical 1 for 5\nat 5.5 press button_evac\n");
    // Ends with the frame of the press; the tow keeps the car's speed, so its
    // physics steps carry it on along +X by up to a metre.
    r = run({"--scene", "2", "--seconds", "5.5", "--input", script.string()});
    ASSERT_EQ(r.exit_code, 0) << listing(r);
    const json towed = car();
    EXPECT_GE(towed["position"][0].get<double>(), -20.3 - 1e-3) << towed.dump();
    EXPECT_LT(towed["position"][0].get<double>(), -20.3 + 1.0);
    EXPECT_NEAR(towed["position"][1].get<double>(), 1.5, 0.1);
    EXPECT_NEAR(towed["position"][2].get<double>(), -1327.8, 0.1);
    EXPECT_NEAR(towed["euler"][1].get<double>(), 90.0, 1.0);
}

// Two minutes of the city with a drive through it: the traffic stays within
// its caps and on the streets, and the overlay counts what is there.
TEST_F(GameBinaryTest, TrafficLivesOnTheStreetsThroughATwoMinuteDrive) {
    const fs::path script = scratch.path() / "drive.txt";
    write_file(script,
               "at 0.2 press button_back\nat 20 axis Vertical 1 for 4\nat 24 axis Vertical -1 "
               "for 3\nat 70 axis Horizontal 1 for 2\n");
    const GameRun r =
        run({"--scene", "2", "--seconds", "120", "--dt", "0.0333", "--input", script.string()});
    ASSERT_EQ(r.exit_code, 0) << listing(r);
    const json state = dump();
    json controller;
    int cars = 0;
    for (const json& object : state["objects"]) {
        if (object["components"].contains("AIContoller"))
            controller = object["components"]["AIContoller"];
        if (!object["components"].contains("TrafficDriver")) continue;
        ++cars;
        const double x = object["position"][0].get<double>();
        const double y = object["position"][1].get<double>();
        const double z = object["position"][2].get<double>() + 1327.8;
        bool on_street = false;
        for (const double line :
             {-480.0, -360.0, -240.0, -120.0, 0.0, 120.0, 240.0, 360.0, 480.0}) {
            on_street = on_street || std::abs(x - line) < 6.0 || std::abs(z - line) < 6.0;
        }
        EXPECT_TRUE(on_street) << object.dump();
        EXPECT_NEAR(y, 0.1, 0.35) << object.dump();
    }
    ASSERT_FALSE(controller.is_null());
    EXPECT_EQ(controller["currentVehicles"], cars);
    EXPECT_LE(cars, controller["maxVehicles"].get<int>());
    EXPECT_GT(cars, 0);
    EXPECT_EQ(state["statics"]["AIContoller"]["manager"], "AIContoller");
}

// A thumb on the right stick, pushed slowly up, drives the car forward.
TEST_F(GameBinaryTest, TheOnScreenStickDrivesTheCar) {
    const fs::path script = scratch.path() / "thumb.txt";
    // The right stick sits in the bottom-right corner of a 1280x720 screen.
    write_file(script, "at 0.2 press button_back\nat 0.5 drag 1110 550 1110 440 for 4.5\n");
    const GameRun r = run({"--scene", "2", "--seconds", "5.5", "--input", script.string()});
    ASSERT_EQ(r.exit_code, 0) << listing(r);
    const json state = dump();
    for (const json& object : state["objects"]) {
        if (object["path"] != "car01") continue;
        EXPECT_GT(object["position"][0].get<double>(), -20.3 + 5.0) << object.dump();
        EXPECT_NEAR(object["position"][2].get<double>(), -1327.8, 1.0);
        return;
    }
    ADD_FAILURE() << "no car01 in the dump";
}

// The main loop as a player plays it, windowed on the offscreen driver: play,
// leave the garage, drive, come back, buy an engine level with crystals; then
// a second launch on the same store still has the level.
TEST_F(GameBinaryTest, PlayDriveComeBackAndBuyALevel) {
    if (const std::string why = testing_support::prepare_offscreen_runs(); !why.empty()) {
        GTEST_SKIP() << why;
    }

    const fs::path script = scratch.path() / "play.txt";
    write_file(script,
               "at 0.5 press Play\n"
               "at 2 press button_back\n"
               "at 2.2 axis Vertical 1 for 2\n"
               "at 5 press button_garage_enter\n"
               "at 5.5 press button_engine_lvl\n");
    // Screenshots for a person to look at.
    const fs::path shots = testing_support::screenshot_dir();
    const GameRun r =
        run_game({"--data-dir", data.path().string(), "--dump-state", dump_file().string(),
                  "--pref", "crystal_save=3", "--seconds", "6", "--input", script.string(),
                  "--screenshot", (shots / "garage.png").string() + "@1.5", "--screenshot",
                  (shots / "drive.png").string() + "@4"});
    ASSERT_EQ(r.exit_code, 0) << listing(r);
    EXPECT_GE(r.index_of("Scene 1 loaded"), 0) << listing(r);
    const json state = dump();
    EXPECT_EQ(state["scene"], 2);
    EXPECT_EQ(state["prefs"]["EngineLVL"], 1.0);
    EXPECT_EQ(state["prefs"]["crystal_save"], 2.0) << "a level costs its price in crystals";
    EXPECT_EQ(testing_support::read_png(shots / "garage.png").width, 1280);
    EXPECT_EQ(testing_support::read_png(shots / "drive.png").width, 1280);

    // A new launch on the same store starts with the level bought.
    const GameRun again = run({"--scene", "2", "--seconds", "0.5"});
    ASSERT_EQ(again.exit_code, 0) << listing(again);
    EXPECT_EQ(dump()["statics"]["menugarage"]["EngineLvl"], 1.0);
}

}  // namespace
