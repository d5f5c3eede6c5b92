// Missions through the real game: started from the garage's list or a
// marker by their controls, driven by input scripts, read back from the
// dump (HUD, result screen, saved progress), the log and screenshots.

#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "support/game_process.h"
#include "support/test_world.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing_support::GameRun;

// Both prefixes end in a slash, so a test only adds the name of the text it wants, such as
// "timer".
const std::string kHud = "Canvas/game/mission_hud/";
const std::string kResult = "Canvas/mission_result/panel/";

// Picks a mission from the garage's list at 1 s; the drive's own lines follow.
std::string from_garage(const std::string& id, const std::string& drive) {
    // The list opens at 0.5 s and the mission is picked at 1 s, so the mission's clock runs about
    // a second behind the script's. A drive's own lines should therefore start after 1 s.
    return "at 0.5 press button_missions\nat 1 press button_mission_" + id + "\n" + drive;
}

// One finished launch of the game: what the process returned and the state it dumped at its end.
// The dump shows a single moment, so a look at the middle of a mission needs a run that stops
// there.
struct MissionRun {
    GameRun run;
    json state;

    // The reference points into `state`, so it lasts only as long as this MissionRun.
    const json& object(const std::string& path) const {
        return testing_support::dumped_object(state, path);
    }
    std::string text(const std::string& path) const {
        const json& o = object(path);
        // An object without components reads as empty text; one that has components must carry a
        // UIText for the lookup to work.
        return o.contains("components") ? o["components"]["UIText"]["text"].get<std::string>() : "";
    }
    // An object whose dump has no "active" field counts as inactive.
    bool active(const std::string& path) const { return object(path).value("active", false); }
    const json& prefs() const { return state["prefs"]; }
    // A missing key reads as -1, so it fails the comparisons below instead of passing for a
    // balance of zero.
    float pref(const std::string& key) const { return prefs().value(key, -1.0f); }
    std::string listing() const { return run.output; }
};

// A headless run at 30 frames a second (or `dt`) keeping its progress in `data`.
MissionRun play(const fs::path& data, const std::string& script, const std::string& seconds,
                std::vector<std::string> more = {}, const std::string& dt = "0.0333333") {
    // The script and the dump belong to this call alone. Only `data` is carried over, so two calls
    // with the same folder act as two launches by one player.
    testing_support::TempDir scratch;
    const fs::path input = scratch.path() / "input.txt";
    const fs::path dump = scratch.path() / "state.json";
    testing_support::write_file(input, script);
    // The fixed seed and time step keep a drive repeatable. The scripts' timings and the expected
    // texts below depend on them, so changing either can move a crash, a ring or a finish.
    std::vector<std::string> args{"--headless",
                                  "--scene",
                                  "2",
                                  "--seed",
                                  "7",
                                  "--dt",
                                  dt,
                                  "--seconds",
                                  seconds,
                                  "--data-dir",
                                  data.string(),
                                  "--input",
                                  input.string(),
                                  "--dump-state",
                                  dump.string()};
    // Extra arguments such as `--pref` or `--spawn` go after the common ones.
    args.insert(args.end(), more.begin(), more.end());
    MissionRun r;
    // The game has to finish before its dump can be read; the callers then check the exit code
    // before they look at the state.
    r.run = testing_support::run_game(args);
    r.state = testing_support::read_json(dump);
    return r;
}

TEST(Missions, RaceFromTheListRunsItsRingsPaysOnceAndKeepsItsRecordAcrossALaunch) {
    testing_support::TempDir data;
    // Mid-race: the HUD shows the race, the highlighted ring ahead.
    const MissionRun mid =
        play(data.path(), from_garage("race_short", "at 1.2 axis Vertical 1 for 30\n"), "9");
    ASSERT_EQ(mid.run.exit_code, 0) << mid.listing();
    EXPECT_TRUE(mid.active("Canvas/game/mission_hud"));
    EXPECT_EQ(mid.text(kHud + "name"), "RACE: MAIN AVENUE");
    // The race was picked at 1 s and the run stops at 9 s, so 8 of its 30 seconds are gone.
    EXPECT_EQ(mid.text(kHud + "timer"), "TIME 0:22");
    EXPECT_EQ(mid.text(kHud + "target"), "ALL 6 RINGS");
    // The text names the ring to reach next, so this means one ring taken.
    EXPECT_EQ(mid.text(kHud + "progress"), "RING 2/6");
    EXPECT_TRUE(mid.active("Missions/ring_next"));
    EXPECT_FALSE(mid.active("Missions/marker_race_short")) << "markers rest while a mission runs";
    // Leaving mid-race must not mark the race as done, and it also keeps the next launch on this
    // folder a first completion.
    EXPECT_FALSE(mid.prefs().contains("mission_race_short_done"));

    // The same folder and the same drive, only long enough this time to pass the last ring.
    const MissionRun done =
        play(data.path(), from_garage("race_short", "at 1.2 axis Vertical 1 for 30\n"), "24");
    ASSERT_EQ(done.run.exit_code, 0) << done.listing();
    // The count has to be exactly one: completing again on a later frame would log, and might pay,
    // a second time.
    EXPECT_EQ(done.run.count_containing("mission race_short completed"), 1) << done.listing();
    EXPECT_TRUE(done.active("Canvas/mission_result"));
    EXPECT_FALSE(done.active("Canvas/game/mission_hud"));
    EXPECT_EQ(done.text(kResult + "title"), "COMPLETED");
    EXPECT_EQ(done.text(kResult + "reward"), "+300  +1 CRYSTAL");
    // `rfind` with position 0 tests how the text starts. "0:1" accepts any time from 0:10 to 0:19,
    // so a small change in the car's handling does not break the test.
    EXPECT_EQ(done.text(kResult + "record").rfind("NEW RECORD 0:1", 0), 0u)
        << done.text(kResult + "record");
    // Paid once, saved at once (the wallet's own save comes every 10 s).
    EXPECT_FLOAT_EQ(done.pref("money_save"), 1200.0f);
    EXPECT_FLOAT_EQ(done.pref("crystal_save"), 1.0f);
    EXPECT_FLOAT_EQ(done.pref("mission_race_short_done"), 1.0f);
    const float best = done.pref("mission_race_short_best_time");
    // A wide band rather than an exact time: it catches a clock that starts at the wrong moment
    // but leaves room for small changes in driving.
    EXPECT_GT(best, 15.0f);
    EXPECT_LT(best, 21.0f);
    // The run is kept next to the saved progress, under the mission's id, for a later race to
    // replay.
    EXPECT_TRUE(fs::exists(data.path() / "ghost_race_short.bin"));

    // Relaunched on the same folder, the garage's list shows the record.
    const MissionRun list = play(data.path(), "at 0.5 press button_missions\n", "1");
    // This launch only opens the list and drives nothing, so the record it shows can only come
    // from the folder.
    ASSERT_EQ(list.run.exit_code, 0) << list.listing();
    EXPECT_TRUE(list.active("Canvas/garage/panel_missions"));
    const std::string row =
        list.text("Canvas/garage/panel_missions/button_mission_race_short/label");
    EXPECT_NE(row.find("RACE: MAIN AVENUE"), std::string::npos) << row;
    EXPECT_NE(row.find("+300"), std::string::npos) << row;
    // Again only the tens of seconds are compared, as on the result screen.
    EXPECT_NE(row.find("BEST 0:1"), std::string::npos) << row;
    // A mission that was never completed shows a dash in place of a record.
    EXPECT_NE(
        list.text("Canvas/garage/panel_missions/button_mission_coin_rush/label").find("BEST -"),
        std::string::npos);
}

TEST(Missions, EachKindCompletesAndFailsByTheDrive) {
    // Each run has to outlast its mission. The race, for example, is picked at 1 s with 30 s on
    // its clock and so times out near 31 s, which is why that run lasts 32.
    const struct {
        const char* what;
        const char* id;
        // An empty drive leaves the car standing, which is how the cases of running out of time or
        // falling short are reached.
        const char* drive;
        const char* seconds;
        const char* title;
        const char* progress;  // the HUD's last progress text, "" to skip
    } cases[] = {
        {"race out of time", "race_short", "", "32", "FAILED: TIME UP", "RING 1/6"},
        {"race towed", "race_short", "at 1.2 axis Vertical 1 for 2\nat 3.5 press button_evac\n",
         "4", "FAILED: TOWED", ""},
        {"race left on foot", "race_short",
         "at 1.2 axis Vertical 1 for 1.5\nat 2.7 axis Vertical -1 for 0.6\nat 5 press "
         "GetOutVehicle\n",
         "5.5", "FAILED: LEFT THE CAR", ""},
        {"coin rush", "coin_rush", "at 1.2 axis Vertical 1 for 60\n", "62", "COMPLETED", "COINS 3"},
        {"coin rush standing", "coin_rush", "", "62", "FAILED: TOO FEW COINS", "COINS 0"},
        {"delivery", "delivery", "at 1.2 axis Vertical 1 for 30\n", "20", "COMPLETED", ""},
        {"delivery out of time", "delivery", "", "32", "FAILED: TIME UP", ""},
        {"delivery into a wall", "delivery",
         "at 1.2 axis Vertical 1 for 8\nat 4.5 axis Horizontal 1 for 0.6\n", "9",
         "FAILED: TOO MUCH DAMAGE", ""},
        {"clean driving", "clean_driving",
         "at 1.2 axis Vertical 1 for 5\nat 6.2 axis Vertical -1 for 2\nat 20 axis Vertical 1 for "
         "5\n"
         "at 25 axis Vertical -1 for 2\nat 50 axis Vertical 1 for 4\nat 54 axis Vertical -1 for 2\n"
         "at 70 axis Vertical 1 for 3\nat 73 axis Vertical -1 for 1.5\nat 90 axis Vertical 1 for "
         "3\n"
         "at 93 axis Vertical -1 for 1.5\n",
         "122", "COMPLETED", ""},
        {"clean driving into a house", "clean_driving",
         "at 1.2 axis Vertical 1 for 3\nat 2 axis Horizontal 1 for 3\n", "8",
         "FAILED: HIT SOMETHING", ""},
        {"clean driving standing", "clean_driving", "", "122", "FAILED: TOO SHORT", "CLEAN 0 m"},
    };
    for (const auto& c : cases) {
        // A new folder for each case: several cases share a mission, and a "done" saved by an
        // earlier one would upset the check on the saved progress.
        testing_support::TempDir data;
        const MissionRun r = play(data.path(), from_garage(c.id, c.drive), c.seconds);
        ASSERT_EQ(r.run.exit_code, 0) << c.what << "\n" << r.listing();
        EXPECT_EQ(r.text(kResult + "title"), c.title) << c.what << "\n" << r.listing();
        EXPECT_TRUE(r.active("Canvas/mission_result")) << c.what;
        // An empty string starts with its terminator, which is zero, so the check is skipped for
        // "".
        if (*c.progress) {
            // The HUD is hidden once the result shows, but its text keeps the last value and can
            // still be read from the dump.
            EXPECT_EQ(r.text(kHud + "progress"), c.progress) << c.what;
        }
        // The title decides what else to expect: the "done" key must be there after a completion
        // and absent after any failure.
        const bool completed = std::string(c.title) == "COMPLETED";
        EXPECT_EQ(r.prefs().contains(std::string("mission_") + c.id + "_done"), completed)
            << c.what;
        if (!completed) {
            // A failure says so in the reward line as well, instead of leaving it blank or showing
            // an earlier sum.
            EXPECT_EQ(r.text(kResult + "reward"), "NO REWARD") << c.what;
        }
    }
}

TEST(Missions, TheGarageCancelsAndAMarkerDrivenIntoStartsAgain) {
    testing_support::TempDir data;
    // GARAGE cancels quietly; DRIVE then hands the car back on the marker's
    // ground, which starts nothing until the car has left it and come back.
    const MissionRun r = play(data.path(),
                              from_garage("race_short",
                                          "at 1.2 axis Vertical 1 for 0.6\n"
                                          "at 2.5 press button_garage_enter\n"
                                          "at 3 press button_back\n"),
                              "4");
    ASSERT_EQ(r.run.exit_code, 0) << r.listing();
    EXPECT_EQ(r.run.count("mission race_short cancelled: back in the garage"), 1) << r.listing();
    // Cancelling is not failing, so no result screen comes up.
    EXPECT_FALSE(r.active("Canvas/mission_result"));
    EXPECT_FALSE(r.active("Canvas/game/mission_hud"));
    // With no mission running the marker is shown again, even though the car stands on its ground.
    EXPECT_TRUE(r.active("Missions/marker_race_short"));
    // -1 means that no mission runs. It also shows that the marker under the car has not started
    // the race again.
    EXPECT_EQ(r.object("Missions")["components"]["mission_runner"]["running"], -1);

    // The coin rush's marker lies west of the spawn: reverse into it.
    const MissionRun marker =
        play(data.path(), "at 0.2 press button_back\nat 0.5 axis Vertical -1 for 12\n", "13");
    ASSERT_EQ(marker.run.exit_code, 0) << marker.listing();
    // The script never opens the list, so only driving into the marker can have started this
    // mission.
    EXPECT_EQ(marker.run.count("mission coin_rush started"), 1) << marker.listing();
    EXPECT_EQ(marker.text(kHud + "name"), "COIN RUSH");
}

TEST(Missions, TheResultScreenGoesWithTheGarage) {
    testing_support::TempDir data;
    // The result's cover lies over every screen; the garage must not open under it.
    const MissionRun r = play(data.path(),
                              from_garage("delivery",
                                          "at 1.2 axis Vertical 1 for 30\n"
                                          "at 20 press button_garage_enter\n"),
                              "21");
    ASSERT_EQ(r.run.exit_code, 0) << r.listing();
    // The delivery is over before the garage button is pressed at 20 s, so the result screen is
    // already up when the garage opens.
    EXPECT_EQ(r.run.count_containing("mission delivery completed"), 1) << r.listing();
    EXPECT_TRUE(r.active("Canvas/garage"));
    EXPECT_FALSE(r.active("Canvas/mission_result"));
}

TEST(Missions, TheRestartWipesTheRecords) {
    testing_support::TempDir data;
    const MissionRun won =
        play(data.path(), from_garage("delivery", "at 1.2 axis Vertical 1 for 30\n"), "20");
    // Without a record to wipe, the missing keys at the end would prove nothing.
    ASSERT_TRUE(won.prefs().contains("mission_delivery_best_time")) << won.listing();
    // Through a row of pedestrians to game over, then RESTART.
    std::vector<std::string> crowd{"--pref", "setting_volume_master=0.5"};
    // Six pedestrians, at x = 16, 41, 66, 91, 116 and 141, all on the line the car drives along.
    for (int x = 16; x <= 141; x += 25) {
        crowd.insert(crowd.end(),
                     {"--spawn", "pedestrian_talk_0@" + std::to_string(x) + ",0.1,-1327.8,-90"});
    }
    const MissionRun restarted = play(data.path(),
                                      "at 0.2 press button_back\nat 0.5 axis Vertical 1 for 10.3\n"
                                      "at 11.3 press button_restart\n",
                                      "12", crowd, "0.0166667");
    // This run uses half the usual time step, so the script's times fall on finer frames than in
    // the other tests.
    ASSERT_EQ(restarted.run.exit_code, 0) << restarted.listing();
    // The first launch left all three keys in this folder, so the restart must have removed them
    // from the saved progress.
    for (const char* key : {"mission_delivery_done", "mission_delivery_best_time", "money_save"}) {
        EXPECT_FALSE(restarted.prefs().contains(key)) << key << "\n" << restarted.listing();
    }
}

TEST(Missions, ADamagedGhostIsSetAsideAndTheRaceRunsWithout) {
    testing_support::TempDir data;
    // The first four bytes pass as a ghost's, so the reader goes on to the version. There it finds
    // a space and an "n", 0x20 and 0x6e, which read low byte first are 0x6e20, or 28192.
    testing_support::write_file(data.path() / "ghost_race_short.bin", "GHST not a ghost at all");
    const MissionRun r =
        play(data.path(), from_garage("race_short", "at 1.2 axis Vertical 1 for 30\n"), "8",
             {"--pref", "mission_race_short_best_time=30"});
    ASSERT_EQ(r.run.exit_code, 0) << r.listing();
    const std::string file = (data.path() / "ghost_race_short.bin").string();
    // The line must appear once: the file is reported when it is set aside, not again as the race
    // goes on.
    EXPECT_EQ(
        r.run.count("ghost " + file +
                    " is damaged (version 28192): set aside as ghost_race_short.bin.unreadable-1, "
                    "the race runs without a ghost"),
        1)
        << r.listing();
    // The damaged file is renamed rather than deleted, which keeps its contents and frees the name
    // for the next ghost.
    EXPECT_TRUE(fs::exists(data.path() / "ghost_race_short.bin.unreadable-1"));
    EXPECT_FALSE(fs::exists(file));
    // No car may be shown for a ghost that could not be read.
    EXPECT_FALSE(r.active("Missions/ghost_car"));
    EXPECT_EQ(r.text(kHud + "progress"), "RING 2/6") << "the race goes on";
}

TEST(Missions, TheNextRaceReplaysTheBestRunAsAGhostAndTheResultShows) {
    // A non-empty answer is the reason why this machine cannot draw offscreen, and the test is
    // then skipped rather than failed.
    const std::string skip = testing_support::prepare_offscreen_runs();
    if (!skip.empty()) GTEST_SKIP() << skip;
    testing_support::TempDir data;
    const MissionRun first =
        play(data.path(), from_garage("race_short", "at 1.2 axis Vertical 1 for 30\n"), "22");
    // The second run has nothing to replay or to compare with unless the first one left a record.
    ASSERT_TRUE(first.prefs().contains("mission_race_short_best_time")) << first.listing();

    // A second run that sets off a second later: the ghost leads it.
    const fs::path shots = testing_support::screenshot_dir();
    const fs::path race = shots / "mission_race_ghost.png";
    const fs::path result = shots / "mission_result.png";
    // `play` always runs headless, and this run has to draw its screenshots, so the script, the
    // dump and the arguments are put together here.
    testing_support::TempDir scratch;
    const fs::path input = scratch.path() / "input.txt";
    const fs::path dump = scratch.path() / "state.json";
    testing_support::write_file(input,
                                from_garage("race_short", "at 2.2 axis Vertical 1 for 30\n"));
    // The number after "@" is the second at which the picture is taken: 3.5 s is early in the
    // drive, with the ghost about a second ahead, and 23.5 s is after the finish.
    const GameRun r = testing_support::run_game({"--scene",      "2",
                                                 "--seed",       "7",
                                                 "--dt",         "0.0333333",
                                                 "--seconds",    "24",
                                                 "--window",     "960x540",
                                                 "--screen",     "960x540",
                                                 "--data-dir",   data.path().string(),
                                                 "--input",      input.string(),
                                                 "--dump-state", dump.string(),
                                                 "--screenshot", race.string() + "@3.5",
                                                 "--screenshot", result.string() + "@23.5"});
    ASSERT_EQ(r.exit_code, 0) << r.output;
    const json state = testing_support::read_json(dump);
    const json& title = testing_support::dumped_object(state, kResult + "title");
    EXPECT_EQ(title["components"]["UIText"]["text"], "COMPLETED");
    const json& record = testing_support::dumped_object(state, kResult + "record");
    // The line starts with "BEST", not "NEW RECORD", and still shows the time of the first run.
    EXPECT_EQ(record["components"]["UIText"]["text"].get<std::string>().rfind("BEST 0:1", 0), 0u)
        << "a second slower: no record";
    // 900 at the start and 300 for each of the two runs make 1500. The one crystal is from the
    // first completion.
    EXPECT_FLOAT_EQ(state["prefs"]["money_save"], 1500.0f) << "money again, no crystal";
    EXPECT_FLOAT_EQ(state["prefs"]["crystal_save"], 1.0f);
    EXPECT_TRUE(fs::exists(race));
    EXPECT_TRUE(fs::exists(result));
}

}  // namespace
