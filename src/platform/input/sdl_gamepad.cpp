/*
 * Carries SDL's controller events into a Gamepad and the Gamepad's pulse back to the motors. poll
 * drains the queue through handle, which opens and closes the one controller in use and forwards
 * its axes and buttons. instance_ ties events to that controller and is -1 when there is none. If
 * the subsystem fails to start, poll still begins the pad's frame but reads nothing.
 */
#include "platform/input/sdl_gamepad.h"

#include <algorithm>
#include <array>
#include <string>

#include "platform/core/log.h"
#include "platform/input/device_vibration.h"

namespace engine {
namespace {

// SDL's controller axes and buttons are in the same order as ours.
static_assert(SDL_CONTROLLER_AXIS_MAX == static_cast<int>(kPadAxisCount));
// Checked against the last d-pad button, not SDL's maximum, because SDL lists further buttons
// after it; handle drops those.
static_assert(SDL_CONTROLLER_BUTTON_DPAD_RIGHT + 1 == static_cast<int>(kPadButtonCount));

// Sint16 reaches one step further down than up: -32768 / 32767 falls just below -1 and is raised
// to -1.
float axis_value(Sint16 raw) { return std::max(static_cast<float>(raw) / 32767.0f, -1.0f); }

}  // namespace

SdlGamepad::SdlGamepad(Config config) : config_(config) {
    if (config_.unfocused) SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        log::write(std::string("No gamepads: ") + SDL_GetError());
        return;
    }
    ready_ = true;
}

SdlGamepad::~SdlGamepad() {
    // SDL counts subsystem starts, so only a successful one may be undone. The controller closes
    // first, while the subsystem is still up.
    if (!ready_) return;
    if (controller_) SDL_GameControllerClose(controller_);
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void SdlGamepad::poll(Gamepad& pad) {
    // Comes before the ready_ test so that last frame's presses are forgotten even without SDL
    // support.
    pad.begin_frame();
    if (!ready_) return;
    // SDL_PeepEvents does not gather device input itself, so it has to be pumped first.
    SDL_PumpEvents();
    std::array<SDL_Event, 32> events;
    // Joystick and controller events only; the window's loop takes the rest.
    for (;;) {
        const int count =
            SDL_PeepEvents(events.data(), static_cast<int>(events.size()), SDL_GETEVENT,
                           SDL_JOYAXISMOTION, SDL_CONTROLLERSENSORUPDATE);
        for (int i = 0; i < count; ++i) handle(events[static_cast<std::size_t>(i)], pad);
        // A short batch means the queue is empty: 40 events come as 32 and then 8. An error,
        // reported as -1, ends the loop as well.
        if (count < static_cast<int>(events.size())) break;
    }
}

void SdlGamepad::handle(const SDL_Event& event, Gamepad& pad) {
    switch (event.type) {
        case SDL_CONTROLLERDEVICEADDED:
            // `which` is a device index in this event but an instance id in the others, hence open
            // takes it directly and the cases below compare it with instance_.
            if (!controller_) open(event.cdevice.which, pad);
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            if (!controller_ || event.cdevice.which != instance_) break;
            close(pad);
            // Another pad still plugged in takes over.
            for (int i = 0; i < SDL_NumJoysticks() && !controller_; ++i) {
                if (SDL_IsGameController(i)) open(i, pad);
            }
            break;
        case SDL_CONTROLLERAXISMOTION:
            // The bound keeps the cast within PadAxis and the index within the Gamepad's arrays.
            if (event.caxis.which == instance_ && event.caxis.axis < kPadAxisCount) {
                pad.set_axis(static_cast<PadAxis>(event.caxis.axis), axis_value(event.caxis.value));
            }
            break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            if (event.cbutton.which == instance_ && event.cbutton.button < kPadButtonCount) {
                pad.set_button(static_cast<PadButton>(event.cbutton.button),
                               event.type == SDL_CONTROLLERBUTTONDOWN);
            }
            break;
        default:
            break;
    }
}

void SdlGamepad::open(int device_index, Gamepad& pad) {
    if (config_.virtual_only && !SDL_JoystickIsVirtual(device_index)) return;
    controller_ = SDL_GameControllerOpen(device_index);
    if (!controller_) {
        log::write(std::string("Cannot open the gamepad: ") + SDL_GetError());
        return;
    }
    // The device index can shift as pads come and go; the instance id stays with this one.
    instance_ = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller_));
    pad.connect();
    const char* name = SDL_GameControllerName(controller_);
    log::write(std::string("Gamepad connected: ") + (name ? name : "unnamed"));
}

void SdlGamepad::close(Gamepad& pad) {
    SDL_GameControllerClose(controller_);
    controller_ = nullptr;
    instance_ = -1;
    pad.disconnect();
    log::write("Gamepad disconnected");
}

void SdlGamepad::play(Gamepad& pad) {
    // Taken even with no controller open, so an old pulse cannot wait and go off when a pad is
    // plugged in later.
    const std::optional<Gamepad::Pulse> pulse = pad.take_pulse();
    if (!pulse) return;
    // vibrate caps a pulse at 2 s, so this is at most 2000. A strength of 0.5 gives a motor value
    // of 32767, the fraction being cut off.
    const auto milliseconds = static_cast<Uint32>(pulse->seconds * 1000.0f);
    if (controller_) {
        const auto motor = static_cast<Uint16>(pulse->strength * 65535.0f);
        // A pad without motors says so every time; there is nothing to tell.
        SDL_GameControllerRumble(controller_, motor, motor, milliseconds);
    }
    vibrate_device(milliseconds);
}

}  // namespace engine
