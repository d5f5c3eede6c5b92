#pragma once

#include "platform/core/class_registry.h"

namespace game {

// Every component class a scene file may name: the engine's and the game's.
void register_game_classes(engine::ClassRegistry& registry);

}  // namespace game
