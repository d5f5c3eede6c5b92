// How a run of the real game binary ends: its time limit on the run's clock,
// or a signal, each as cleanly as the end of a timed run (the state dumped,
// the profile printed, exit code 0).

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <string>

#include "support/game_process.h"
#include "support/test_world.h"

namespace {

using testing_support::TempDir;

TEST(RunEnd, TimeLimitCountsPausedTime) {
    // Paused at 1 s and never resumed: game time stands still, the run's clock goes on.
    const testing_support::ScriptedRun r = testing_support::run_game_script(
        "at 0.2 press button_back\nat 1 press button_pause\n", "3");
    ASSERT_EQ(r.code, 0) << r.output;
    ASSERT_FALSE(r.state.is_discarded()) << r.output;
    EXPECT_NEAR(r.state["time"].get<double>(), 1.0, 0.05);
    EXPECT_TRUE(r.object("Canvas/pause").value("active", false)) << "still paused at the end";
}

class RunEndSignalTest : public ::testing::TestWithParam<int> {};

// A paced run (no --seconds) goes on until someone stops it.
TEST_P(RunEndSignalTest, StopsAPacedRunCleanly) {
    TempDir dir;
    const auto dump = dir.path() / "state.json";
    std::string output;
    auto signal_at = std::chrono::steady_clock::time_point::max();
    bool sent = false;
    const int code = testing_support::run_game_until(
        {"--headless", "--profile", "--settings", testing_support::quiet_ads_settings().string(),
         "--scene", "2", "--data-dir", (dir.path() / "data").string(), "--dump-state",
         dump.string()},
        "", std::chrono::milliseconds(0), output, [&](pid_t pid) {
            const auto now = std::chrono::steady_clock::now();
            if (signal_at == std::chrono::steady_clock::time_point::max() &&
                output.find("Scene 2 loaded") != std::string::npos) {
                signal_at = now + std::chrono::seconds(1);
            }
            if (!sent && now >= signal_at) {
                ::kill(pid, GetParam());
                sent = true;
            }
        });
    ASSERT_TRUE(sent) << output;
    EXPECT_EQ(code, 0) << output;
    EXPECT_NE(output.find("start-up:"), std::string::npos) << "the profile is printed";
    const nlohmann::json state = testing_support::read_json(dump);
    ASSERT_TRUE(state.contains("time")) << output;
    // Paced to the clock: about the second it ran after the load, in game time.
    EXPECT_GT(state["time"].get<double>(), 0.5);
    EXPECT_LT(state["time"].get<double>(), 30.0);
}

INSTANTIATE_TEST_SUITE_P(Signals, RunEndSignalTest, ::testing::Values(SIGINT, SIGTERM),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(info.param == SIGINT ? "CtrlC" : "Sigterm");
                         });

}  // namespace
