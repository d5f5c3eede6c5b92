#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace testing_support {

// Starts the game binary with `args`, its output captured; once a line
// holding `marker` shows up, waits `after` and sends SIGINT, which SDL turns
// into a quit, so a clock-paced windowed run ends cleanly; with an empty
// marker the game ends by itself. Killed after 90 s
// whatever happens. Returns the exit code, -1 when it did not exit normally.
int run_game_until(const std::vector<std::string>& args, const std::string& marker,
                   std::chrono::milliseconds after, std::string& output);

}  // namespace testing_support
