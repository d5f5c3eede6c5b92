/*
 * Plugs a software joystick into SDL and drives it. connect attaches and opens it, the setters
 * write its state, and disconnect closes and detaches it. joystick_ is set only while the pad is
 * open, and without it the setters do nothing. Changes surface as SDL events when SDL next updates
 * its joysticks, as pumping events does.
 */
#include "platform/input/virtual_pad.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace engine {

std::string VirtualPad::connect() {
    // Already connected counts as success, and no second device is attached.
    if (joystick_) return "";
    if (!SDL_WasInit(SDL_INIT_GAMECONTROLLER)) return "no game controller support in this run";
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = static_cast<Uint16>(kPadAxisCount);
    desc.nbuttons = static_cast<Uint16>(kPadButtonCount);
    desc.name = "Virtual gamepad";
    // SDL hands this pointer back to on_rumble, so the object must stay at its address while
    // attached.
    desc.userdata = this;
    desc.Rumble = &VirtualPad::on_rumble;
    const int device_index = SDL_JoystickAttachVirtualEx(&desc);
    if (device_index < 0) return std::string("cannot attach a virtual gamepad: ") + SDL_GetError();
    joystick_ = SDL_JoystickOpen(device_index);
    if (!joystick_) {
        // Otherwise a device that nobody holds would stay attached.
        SDL_JoystickDetachVirtual(device_index);
        return std::string("cannot open the virtual gamepad: ") + SDL_GetError();
    }
    // Triggers at rest, which the middle of their range is not.
    set_axis(PadAxis::TriggerLeft, 0.0f);
    set_axis(PadAxis::TriggerRight, 0.0f);
    return "";
}

void VirtualPad::disconnect() {
    if (!joystick_) return;
    // Detach by the index it has now: other devices may have come and gone.
    const SDL_JoystickID id = SDL_JoystickInstanceID(joystick_);
    SDL_JoystickClose(joystick_);
    joystick_ = nullptr;
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
        if (SDL_JoystickGetDeviceInstanceID(i) == id) {
            SDL_JoystickDetachVirtual(i);
            break;
        }
    }
}

void VirtualPad::set_axis(PadAxis axis, float value) {
    if (!joystick_) return;
    // A trigger at 0 becomes -32768 and at 1 becomes 32767, while a stick at 0 stays 0 and at -1
    // becomes -32767.
    const bool trigger = axis == PadAxis::TriggerLeft || axis == PadAxis::TriggerRight;
    // SDL maps a virtual joystick's whole axis range onto a trigger's 0..1.
    const float raw = trigger ? std::clamp(value, 0.0f, 1.0f) * 65535.0f - 32768.0f
                              : std::clamp(value, -1.0f, 1.0f) * 32767.0f;
    SDL_JoystickSetVirtualAxis(
        joystick_, static_cast<int>(axis),
        static_cast<Sint16>(std::lround(std::clamp(raw, -32768.0f, 32767.0f))));
}

void VirtualPad::set_button(PadButton button, bool held) {
    if (!joystick_) return;
    SDL_JoystickSetVirtualButton(joystick_, static_cast<int>(button), held ? 1 : 0);
}

// Counts calls whatever their strength, so one with both motors at 0 counts too. Returning 0 tells
// SDL that it worked.
int SDLCALL VirtualPad::on_rumble(void* self, Uint16, Uint16) {
    ++static_cast<VirtualPad*>(self)->rumbles_;
    return 0;
}

}  // namespace engine
