#pragma once

#include <string>

#include "platform/core/class_registry.h"
#include "platform/core/component.h"
#include "platform/core/handle.h"

namespace game {

// In the title and the game scenes: puts the player's saved choices to work
// as the scene starts, opens the settings screen (built from its template the
// first time it is asked for) and leaves a game for the title.
class SettingsMenu : public engine::Component {
public:
    std::string screen_template = "settings";

    static void describe(engine::ClassBuilder<SettingsMenu>& c);

    void start();

    void Open();
    // Keeps the balances and goes back to the title screen.
    void QuitToTitle();

private:
    engine::Handle<engine::GameObject> screen_;
};

}  // namespace game
