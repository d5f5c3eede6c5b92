// The windowed game's memory over a minute of play, on the offscreen driver
// with Mesa's software renderer, whose swaps never block: only the game
// keeps the driver from queueing frame after frame.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>

#include "support/game_process.h"
#include "support/test_world.h"

namespace {

using testing_support::TempDir;

// The process's resident set in bytes, from /proc; 0 when it cannot be read.
std::size_t resident_bytes(pid_t pid) {
    std::ifstream statm("/proc/" + std::to_string(pid) + "/statm");
    std::size_t pages_total = 0;
    std::size_t pages_resident = 0;
    if (!(statm >> pages_total >> pages_resident)) return 0;
    return pages_resident * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

// A release build holds about 0.2 GB here; a driver queueing frames reaches
// gigabytes within the minute.
constexpr std::size_t kResidentLimit = std::size_t{400} << 20;

TEST(LongRunWindowedMemory, ResidentMemoryStaysBoundedThroughAMinuteOfDriving) {
    if (const std::string why = testing_support::prepare_offscreen_runs(); !why.empty()) {
        GTEST_SKIP() << why;
    }
    TempDir dir;
    const auto script = dir.path() / "drive.txt";
    // Down the main street and round the blocks, the clock pacing the frames;
    // a tablet's window, so each frame gives the rasteriser plenty to do.
    std::string lines = "at 0.2 press button_back\nat 0.5 axis Vertical 1 for 70\n";
    for (int turn = 0; turn < 7; ++turn) {
        lines += "at " + std::to_string(8 + turn * 9) + " axis Horizontal " +
                 (turn % 2 ? "-1" : "1") + " for 1.5\n";
    }
    testing_support::write_file(script, lines);
    const auto dump = dir.path() / "state.json";

    std::size_t peak = 0;
    std::string trace;  // one sample a second, for the failure message
    auto next_sample = std::chrono::steady_clock::now();
    std::string output;
    const int code = testing_support::run_game_until(
        {"--settings", testing_support::quiet_ads_settings().string(), "--scene", "2", "--window",
         "2048x1536", "--data-dir", (dir.path() / "data").string(), "--input", script.string(),
         "--dump-state", dump.string()},
        "Scene 2 loaded", std::chrono::seconds(60), output, [&](pid_t pid) {
            const std::size_t resident = resident_bytes(pid);
            peak = std::max(peak, resident);
            if (const auto now = std::chrono::steady_clock::now(); now >= next_sample) {
                char sample[32];
                std::snprintf(sample, sizeof sample, " %.0f", static_cast<double>(resident >> 20));
                trace += sample;
                next_sample = now + std::chrono::seconds(1);
            }
        });
    ASSERT_EQ(code, 0) << output;
    EXPECT_LT(peak, kResidentLimit) << "resident MB, a sample a second:" << trace;

    // It was a minute of play: the clock ran and the car drove off.
    const nlohmann::json state = testing_support::read_json(dump);
    EXPECT_GT(state["time"].get<double>(), 55.0);
    const nlohmann::json& car = testing_support::dumped_object(state, "car01");
    ASSERT_TRUE(car.contains("position"));
    const double moved = std::hypot(car["position"][0].get<double>() + 20.3,
                                    car["position"][2].get<double>() + 1327.8);
    EXPECT_GT(moved, 50.0) << car["position"].dump();
}

}  // namespace
