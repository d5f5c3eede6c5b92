#pragma once

#include <nlohmann/json.hpp>

#include "platform/core/world.h"
#include "platform/prefs/pref_store.h"

namespace game {

// The world as JSON: {"scene", "time", "objects": [{"path", "name", "tag",
// "layer", "active", "position", "euler" (world pose), "local_rotation" (w, x, y, z),
// "components": {class: {field: value}}}],
// "statics": {class: {value name: value}}, "prefs": {key: value}}.
nlohmann::json dump_state(const engine::World& world, const engine::PrefStore& prefs);

}  // namespace game
