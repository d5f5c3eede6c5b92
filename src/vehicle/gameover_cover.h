#pragma once

#include <vector>

#include "platform/core/class_registry.h"
#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "shared/update_order.h"

namespace game {

// Keeps the screens under the game-over screen hidden while it is up. The
// car's life hides the game screen only while life is at or below 0, and the
// garage screen shows it again every frame of the drive, so once life has
// healed above 0 the game's controls would come back under "GAME OVER";
// this hides them again, after both, until the restart takes the game-over
// screen away.
class gameover_cover : public engine::Component {
public:
    static constexpr int kUpdateOrder = update_order::kGameOverCover;

    engine::Handle<engine::GameObject> gameover;             // the game-over screen
    std::vector<engine::Handle<engine::GameObject>> hidden;  // kept hidden while it is up

    static void describe(engine::ClassBuilder<gameover_cover>& c);
    void update();
};

}  // namespace game
