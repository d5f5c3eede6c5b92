// The player's records and the run's summary through the built game binary:
// the car runs down pedestrians standing in its lane until the game is over;
// the game-over screen sums the run up, the records reach the store, a
// relaunch on the same folder shows them in the garage, and RESTART wipes them.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "progress/records.h"
#include "support/game_process.h"
#include "support/test_world.h"

namespace {

using nlohmann::json;
using testing_support::TempDir;

constexpr int kStanders = 6;  // the sixth hit at city speed ends the game
constexpr const char* kDriveIntoPeople =
    "at 0.2 press button_back\nat 0.5 axis Vertical 1 for 10.3\n";

struct RecordsRun {
    int code = -1;
    std::string output;
    json state;
    const json& object(const std::string& path) const {
        return testing_support::dumped_object(state, path);
    }
    std::string text(const std::string& path) const {
        return object(path)["components"]["UIText"]["text"];
    }
    const json& prefs() const { return state["prefs"]; }
};

// A headless run of the game scene on the store in `data`, with talkers
// standing in the car's lane 25 m apart.
RecordsRun play(const TempDir& dir, const std::string& script, const std::string& seconds) {
    const auto file = dir.path() / "script.txt";
    const auto dump = dir.path() / "state.json";
    testing_support::write_file(file, script);
    std::vector<std::string> args{
        "--headless",   "--settings",  testing_support::quiet_ads_settings().string(),
        "--scene",      "2",           "--seconds",
        seconds,        "--data-dir",  (dir.path() / "data").string(),
        "--dump-state", dump.string(), "--input",
        file.string()};
    for (int i = 0; i < kStanders; ++i) {
        args.push_back("--spawn");
        args.push_back("pedestrian_talk_0@" + std::to_string(16 + 25 * i) + ",0.1,-1327.8,-90");
    }
    RecordsRun run;
    const testing_support::GameRun done = testing_support::run_game(args);
    run.code = done.exit_code;
    run.output = done.output;
    run.state = testing_support::read_json(dump);
    return run;
}

TEST(RecordsEndToEnd, GameOverSumsUpTheRunAndTheRecordsOutliveARelaunchButNotTheRestart) {
    TempDir dir;
    const RecordsRun over = play(dir, kDriveIntoPeople, "11.2");
    ASSERT_EQ(over.code, 0) << over.output;
    ASSERT_TRUE(over.object("Canvas/gameover").value("active", false)) << "the game is over";
    const json& run = over.object("Records")["components"]["RunRecords"];
    ASSERT_TRUE(run["over"].get<bool>());
    const float distance = run["run_distance"];
    // About 160 m of the street at up to ~90 km/h, in the 10.3 s of throttle.
    EXPECT_GT(distance, 120.0f);
    EXPECT_LT(distance, 200.0f);

    const std::string summary = "Canvas/gameover/summary/";
    EXPECT_EQ(over.text(summary + "cause_text"), "RAN INTO PEOPLE");
    EXPECT_EQ(over.text(summary + "run_distance_text"),
              "DISTANCE  " + game::distance_text(distance));
    // DRIVE at 0.2 s; the game ends at about 10.5 s: ten whole seconds.
    EXPECT_EQ(over.text(summary + "run_time_text"), "TIME ALIVE  0:10");
    EXPECT_EQ(over.text(summary + "run_money_text"), "MONEY  0") << "no pickup lies in the lane";

    // Saved at game over: every knock-down by the player's car, counted once.
    const json& stored = over.prefs();
    ASSERT_TRUE(stored.contains("record_distance")) << stored.dump();
    EXPECT_FLOAT_EQ(stored["record_distance"].get<float>(), distance);
    EXPECT_EQ(stored.value("record_pedestrians", -1.0f), static_cast<float>(kStanders));
    const float top_speed = stored.value("record_top_speed", 0.0f);
    EXPECT_GT(top_speed, 60.0f);
    EXPECT_LT(top_speed, 130.0f);
    EXPECT_FALSE(stored.contains("record_coins")) << "nothing collected: nothing written";

    // A relaunch on the same folder opens in the garage and shows them.
    const RecordsRun again = play(dir, "", "1");
    ASSERT_EQ(again.code, 0) << again.output;
    const std::string board = "Canvas/garage/panel_left/records/";
    EXPECT_EQ(again.text(board + "record_distance_text"),
              "Distance: " + game::distance_text(distance));
    EXPECT_EQ(again.text(board + "record_top_speed_text"),
              "Top speed: " + std::to_string(static_cast<int>(top_speed)) + " km/h");
    EXPECT_EQ(again.text(board + "record_coins_text"), "Coins: 0");
    EXPECT_EQ(again.text(board + "record_pedestrians_text"),
              "Knocked down: " + std::to_string(kStanders));
    EXPECT_FLOAT_EQ(again.prefs().value("record_distance", 0.0f), distance);

    // The same game over again, then RESTART: the store is wiped with the records.
    const RecordsRun restarted =
        play(dir, std::string(kDriveIntoPeople) + "at 11.3 press button_restart\n", "11.6");
    ASSERT_EQ(restarted.code, 0) << restarted.output;
    for (const char* key :
         {"record_distance", "record_top_speed", "record_coins", "record_pedestrians"}) {
        EXPECT_FALSE(restarted.prefs().contains(key)) << key << " in " << restarted.prefs().dump();
    }
    const json& after = restarted.object("Records")["components"]["RunRecords"];
    EXPECT_FALSE(after["over"].get<bool>()) << "the restart starts a new run";
    EXPECT_LT(after["run_distance"].get<float>(), 0.01f);
    EXPECT_EQ(restarted.state["statics"]["RunRecords"]["record_pedestrians"].get<float>(), 0.0f);
}

}  // namespace
