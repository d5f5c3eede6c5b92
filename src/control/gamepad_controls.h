#pragma once

#include <vector>

#include "control/player_on_foot.h"
#include "platform/core/class_registry.h"
#include "platform/core/component.h"
#include "platform/core/frame_phases.h"
#include "platform/input/gamepad.h"
#include "platform/ui/ui_fade.h"

namespace game {

// Plays the game from a gamepad. The left stick steers the car (or a taken
// traffic car) and walks on foot, the right trigger is gas and the left one
// brake and reverse, through the same input axes the on-screen sticks feed;
// A holds the handbrake (and jumps on foot). The other buttons press the
// driving screen's own controls, so they call the same operations and are
// refused the same way: a control that is hidden, or covered by the pause
// screen, the rate prompt or an ad, is not pressed.
//
// While the pad is in use the on-screen controls fade to `faded_alpha`; the
// next touch brings them back.
class GamepadControls : public engine::Component {
public:
    // Which on-screen control each button presses: the first of its names
    // that a finger could reach now.
    struct Binding {
        engine::PadButton button;
        std::vector<const char*> controls;
    };
    static const std::vector<Binding>& bindings();

    // Counted for every vibration the game asked for (none while the player
    // has turned them off), whether or not a device could play it.
    static int vibrations;
    static float last_vibration;  // [Limit: 0..1] strength of the latest

    engine::Handle<PlayerOnFoot> player;
    // Drawn faded while the pad is in use.
    std::vector<engine::Handle<engine::UIFade>> on_screen;
    float faded_alpha = 0.25f;  // [Limit: 0..1]
    bool connected = false;     // a pad is plugged in
    bool in_use = false;        // the pad played last, not a finger

    static void describe(engine::ClassBuilder<GamepadControls>& c);

    void awake();
    void on_destroy();

private:
    void read(const engine::Gamepad& pad);
    void drive(const engine::Gamepad& pad);
    void press_buttons(const engine::Gamepad& pad);
    void show_faded(bool faded);

    engine::FramePhases::TaskId task_;
    bool driving_axes_ = false;  // the pad wrote the axes last frame
};

// A short vibration, `strength` 0..1: a gamepad's rumble and a phone's
// motor. Nothing when the saved key setting_haptics is 0.
void haptic_pulse(engine::World& world, float strength, float seconds);

}  // namespace game
