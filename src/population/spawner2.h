#pragma once

#include <string>
#include <vector>

#include "platform/core/class_registry.h"
#include "platform/core/component.h"
#include "platform/core/handle.h"

namespace game {

// Creates `amount_enemy` objects from its templates at its spawn points
// before its first frame. An empty template or point list creates nothing
// and says so. A scene asking for more than kMaxAmount is refused at load.
class Spawner2 : public engine::Component {
public:
    // The busiest spawner of the game makes a few dozen; hundreds is generous.
    static constexpr double kMaxAmount = 500.0;

    std::vector<engine::Handle<engine::GameObject>> spawn_points;
    std::vector<std::string> enemy_templates;
    float amount_enemy = 0.0f;
    int i = 0;

    static void describe(engine::ClassBuilder<Spawner2>& c);

    void start();
    void Spawn();
};

}  // namespace game
