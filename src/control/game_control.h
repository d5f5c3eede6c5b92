#pragma once

#include "platform/core/class_registry.h"
#include "platform/core/component.h"
#include "platform/core/handle.h"

namespace game {

enum class ControlMode { simple = 1, touch = 2 };

// The player's control hub, so far its input relay only: the class-wide
// values the on-screen driving controls leave for the traffic system's
// vehicle in player status, and the mode that says whether that vehicle
// reads them (touch) or the input axes (simple). The instance registers
// itself in `manager` at creation. The relay keeps its values for the whole
// run, across scene reloads.
class GameControl : public engine::Component {
public:
    static engine::Handle<GameControl> manager;
    static float accelFwd;
    static float accelBack;
    static float steerAmount;
    static bool brake;  // handbrake held
    static bool shift;
    static bool driving;
    static bool jump;

    ControlMode controlMode = ControlMode::simple;

    static void describe(engine::ClassBuilder<GameControl>& c);

    void awake();
};

}  // namespace game
