#include "control/game_control.h"

namespace game {

engine::Handle<GameControl> GameControl::manager;
float GameControl::accelFwd = 0.0f;
float GameControl::accelBack = 0.0f;
float GameControl::steerAmount = 0.0f;
bool GameControl::brake = false;
bool GameControl::shift = false;
bool GameControl::driving = false;
bool GameControl::jump = false;

void GameControl::describe(engine::ClassBuilder<GameControl>& c) {
    c.field("controlMode", &GameControl::controlMode)
        .class_value("manager", &GameControl::manager)
        .class_value("accelFwd", &GameControl::accelFwd)
        .class_value("accelBack", &GameControl::accelBack)
        .class_value("steerAmount", &GameControl::steerAmount)
        .class_value("brake", &GameControl::brake)
        .class_value("shift", &GameControl::shift)
        .class_value("driving", &GameControl::driving)
        .class_value("jump", &GameControl::jump);
}

void GameControl::awake() { manager = handle_as<GameControl>(); }

}  // namespace game
