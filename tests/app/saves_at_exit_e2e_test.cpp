// A save made in a run's last frame is written before the game exits: the next run, and anything
// reading the data folder after the run, finds it.

#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "support/game_process.h"
#include "support/test_world.h"

namespace {

namespace fs = std::filesystem;
using testing_support::read_json;
using testing_support::run_game;
using testing_support::TempDir;
using testing_support::write_file;

TEST(SavesAtExitTest, SaveInTheLastFrameReachesTheStore) {
    const TempDir data;
    const TempDir scratch;
    // The game scene saves both balances every 10 s of game time. Frames of 1/8 s add up to
    // exactly 10 s, so the save falls in the 80th frame, the run's last. The store starts
    // without the crystal balance, so only that save can put it there.
    write_file(data.path() / "prefs.json", R"({"version": 1, "values": {"money_save": 700}})");
    const fs::path dump = scratch.path() / "state.json";
    const auto run = run_game({"--headless", "--scene", "2", "--dt", "0.125", "--seconds", "10",
                               "--data-dir", data.path().string(), "--dump-state", dump.string()});
    ASSERT_EQ(run.exit_code, 0) << run.output;
    ASSERT_EQ(run.count("money, crystal - save"), 1) << run.output;
    EXPECT_EQ(read_json(dump)["unscaled_time"], 10.0) << "the save was not the last frame";

    const nlohmann::json stored = read_json(data.path() / "prefs.json");
    EXPECT_EQ(stored["values"]["money_save"], 700.0) << stored.dump();
    EXPECT_EQ(stored["values"]["crystal_save"], 0.0) << stored.dump();
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(data.path())) {
        names.insert(entry.path().filename().string());
    }
    EXPECT_EQ(names, (std::set<std::string>{"prefs.json"})) << "a write was cut short";
}

}  // namespace
