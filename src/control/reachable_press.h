#pragma once

#include <span>
#include <string_view>

#include "platform/core/world.h"

namespace game {

// Presses the first of `names` a finger could reach now, as a tap would: a
// control that is hidden or covered (the pause screen, the rate prompt) is
// passed over, and while an ad is up nothing is pressed. False when none was.
bool press_first_reachable(engine::World& world, std::span<const char* const> names);

}  // namespace game
