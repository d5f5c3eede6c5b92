#pragma once

#include "control/player_settings.h"

namespace engine {
class World;
}

namespace game {

// The player's choices as the world's saved progress holds them.
PlayerSettings current_settings(engine::World& world);

// Puts the saved choices to work at once: the mixer's volumes, the status
// overlay and the driving scheme (whichever of these the scene has).
void apply_settings(engine::World& world);

}  // namespace game
