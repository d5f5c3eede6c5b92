#pragma once

#include "platform/core/class_registry.h"
#include "platform/core/component.h"

namespace game {

// Scene indices of the build's scene list.
inline constexpr int kOpeningScene = 0;
inline constexpr int kLoadingScene = 1;
inline constexpr int kGameScene = 2;

// The opening scene's play control.
class play : public engine::Component {
public:
    static void describe(engine::ClassBuilder<play>& c);
    void On_play();
};

// Sits in the loading scene and brings in the game scene in the background.
class loadlevel : public engine::Component {
public:
    void start();

private:
    engine::Routine load_game_scene();
};

}  // namespace game
