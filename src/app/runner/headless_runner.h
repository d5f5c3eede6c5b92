#pragma once

#include "app/runner/options.h"

namespace game {

// Runs the game without a window: fixed frame deltas, scripted input, the log
// on standard output. Returns the process exit code.
int run_headless(const Options& options);

}  // namespace game
