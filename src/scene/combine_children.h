#pragma once

#include "platform/core/component.h"

namespace game {

// Placed on the root of a group of static scenery: before its first frame it
// merges the group's meshes into one "Combined mesh" child per material, so
// the group draws with one renderer per material. Sources keep their objects,
// filters and colliders; only their renderers go.
class CombineChildren : public engine::Component {
public:
    void start();
};

}  // namespace game
