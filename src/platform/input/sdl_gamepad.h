#pragma once

#include <SDL.h>

#include "platform/input/gamepad.h"

namespace engine {

// SDL's game controller API behind a Gamepad: opens the first controller
// that comes (at start or plugged in later), follows its events and plays
// the vibrations the game asks for, on the pad and, in the browser, on the
// phone. Owns SDL's game controller subsystem, which needs no video, so
// headless runs play with a pad too.
class SdlGamepad {
public:
    struct Config {
        // Only SDL's virtual joysticks (the input script's): a headless run
        // must repeat on a machine with a pad plugged in.
        bool virtual_only = false;
        // Pad events while no window has the focus, as SDL otherwise drops
        // them: a scripted window (offscreen) never gets the focus.
        bool unfocused = false;
    };

    explicit SdlGamepad(Config config);
    ~SdlGamepad();
    SdlGamepad(const SdlGamepad&) = delete;
    SdlGamepad& operator=(const SdlGamepad&) = delete;

    // Before a frame's other input: takes the controller events waiting
    // (leaving the rest to the window) into `pad`.
    void poll(Gamepad& pad);
    // After the frame: the vibration it asked for, if any.
    void play(Gamepad& pad);

private:
    void handle(const SDL_Event& event, Gamepad& pad);
    void open(int device_index, Gamepad& pad);
    void close(Gamepad& pad);

    Config config_;
    bool ready_ = false;
    SDL_GameController* controller_ = nullptr;
    SDL_JoystickID instance_ = -1;
};

}  // namespace engine
