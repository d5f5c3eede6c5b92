#pragma once

#include <SDL.h>

#include <string>

#include "platform/input/gamepad.h"

namespace engine {

// A gamepad that exists only in SDL (its virtual joystick), for scripts and
// tests: plugging it in, moving its sticks and pressing its buttons reach
// the game through SDL's events exactly as a real pad's do. Needs SDL's game
// controller subsystem up (SdlGamepad).
class VirtualPad {
public:
    VirtualPad() = default;
    ~VirtualPad() { disconnect(); }
    VirtualPad(const VirtualPad&) = delete;
    VirtualPad& operator=(const VirtualPad&) = delete;

    // Empty, or why SDL would not attach it.
    std::string connect();
    void disconnect();
    bool connected() const { return joystick_ != nullptr; }
    // `value` as a device reports it (-1..1 with y down, triggers 0..1).
    void set_axis(PadAxis axis, float value);
    void set_button(PadButton button, bool held);
    // Vibrations SDL sent to it.
    int rumbles() const { return rumbles_; }

private:
    static int SDLCALL on_rumble(void* self, Uint16 low, Uint16 high);

    SDL_Joystick* joystick_ = nullptr;
    int rumbles_ = 0;
};

}  // namespace engine
