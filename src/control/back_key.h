#pragma once

#include "platform/core/class_registry.h"
#include "platform/core/component.h"
#include "platform/core/frame_phases.h"

namespace game {

// Escape (a phone's Back) steps back from whatever is on top: the settings,
// the city map, the missions list, the pause screen; while driving it pauses.
// It presses that screen's own control, so it is refused where a tap would be.
class BackKey : public engine::Component {
public:
    static void describe(engine::ClassBuilder<BackKey>& c);

    void awake();
    void on_destroy();

private:
    engine::FramePhases::TaskId task_;
};

}  // namespace game
