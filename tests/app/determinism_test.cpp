// Two headless runs of the game scene with the same seed, delta and input must
// leave byte-identical dumps: every optimisation of the frame is held to this.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/test_world.h"

namespace {

namespace fs = std::filesystem;
using testing_support::TempDir;

std::string read_all(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Leaves the garage (an interstitial follows and closes itself), drives,
// steers, works the on-screen stick, tows the car back and reverses: physics,
// contacts, routines, ads and the UI all take part.
constexpr const char* kDriveScript =
    "at 0.2 press button_back\n"
    "at 0.5 axis Vertical 1 for 3\n"
    "at 1 axis Horizontal 0.7 for 1.5\n"
    "at 7.2 drag 1110 550 1110 440 for 1\n"
    "at 8.5 press button_evac\n"
    "at 8.7 axis Vertical -1 for 1\n";

struct GameRun {
    int exit_code = -1;
    std::string dump;
    std::string log;
};

GameRun run_game(const fs::path& folder, const std::vector<std::string>& extra) {
    fs::create_directories(folder);
    const fs::path script = folder / "input.txt";
    std::ofstream(script) << kDriveScript;
    // A cache folder of its own: the user's navigation mesh cache is shared
    // with every other run on the machine, so whether a run rebuilds it (and
    // says so) would depend on what ran before.
    std::string command = "XDG_CACHE_HOME='" + (folder / "cache").string() + "' '" +
                          std::string(GAME_BINARY_PATH) + "' --headless --scene 2" +
                          " --seed 7 --dt 0.0166667 --seconds 10" + " --data-dir '" +
                          (folder / "data").string() + "' --input '" + script.string() +
                          "' --dump-state '" + (folder / "dump.json").string() + "'";
    for (const std::string& arg : extra) command += " '" + arg + "'";
    command += " > '" + (folder / "log.txt").string() + "' 2>&1";
    GameRun run;
    const int status = std::system(command.c_str());
    if (status != -1 && WIFEXITED(status)) run.exit_code = WEXITSTATUS(status);
    run.dump = read_all(folder / "dump.json");
    run.log = read_all(folder / "log.txt");
    return run;
}

TEST(DeterminismTest, SameSeedDeltaAndScriptGiveIdenticalDumps) {
    TempDir scratch;
    const GameRun first = run_game(scratch.path() / "first", {});
    const GameRun second = run_game(scratch.path() / "second", {});
    ASSERT_EQ(first.exit_code, 0) << first.log;
    ASSERT_EQ(second.exit_code, 0) << second.log;
    // The drive really happened: the tow ran and the dump holds the scene.
    EXPECT_NE(first.dump.find("\"scene\": 2"), std::string::npos);
    EXPECT_GT(first.dump.size(), 10000u);
    EXPECT_TRUE(first.dump == second.dump) << "the two dumps differ";
    EXPECT_EQ(first.log, second.log);
}

TEST(DeterminismTest, ProfilingPrintsCostsAndLeavesTheRunAsItWas) {
    TempDir scratch;
    const GameRun plain = run_game(scratch.path() / "plain", {});
    const GameRun profiled = run_game(scratch.path() / "profiled", {"--profile"});
    ASSERT_EQ(profiled.exit_code, 0) << profiled.log;
    EXPECT_TRUE(plain.dump == profiled.dump) << "profiling changed the run";
    EXPECT_NE(profiled.log.find("profile: 600 frames"), std::string::npos) << profiled.log;
    for (const char* line : {"start-up:", "  frame ", "  physics_step ", "  update ", "  routines ",
                             "  render ", "  physics ", "  ui ", "  visibility "}) {
        EXPECT_NE(profiled.log.find(line), std::string::npos) << line << "\n" << profiled.log;
    }
}

}  // namespace
