#pragma once

#include "app/runner/options.h"

namespace game {

// Runs the game in an SDL window drawn with OpenGL: touch, mouse and keys in,
// sound out. Returns the process exit code.
int run_windowed(const Options& options);

}  // namespace game
