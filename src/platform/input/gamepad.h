#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace engine {

class World;

// A game controller's controls in the standard layout (SDL's order).
enum class PadButton : std::uint8_t {
    A,
    B,
    X,
    Y,
    Back,
    Guide,
    Start,
    LeftStick,
    RightStick,
    LeftShoulder,
    RightShoulder,
    DpadUp,
    DpadDown,
    DpadLeft,
    DpadRight,
};
inline constexpr std::size_t kPadButtonCount = 15;
// Sticks read -1..1 with y down, as the devices report them; triggers 0..1.
enum class PadAxis : std::uint8_t { LeftX, LeftY, RightX, RightY, TriggerLeft, TriggerRight };
inline constexpr std::size_t kPadAxisCount = 6;

std::optional<PadButton> pad_button_from_name(std::string_view name);
std::optional<PadAxis> pad_axis_from_name(std::string_view name);

// The gamepad in use, as data: what its sticks, triggers and buttons read
// this frame, fed by a device backend (SdlGamepad) before the frame, and the
// vibration the game asks for, which the backend plays after it. One pad at
// a time: the game has one driver.
class Gamepad {
public:
    // [Limit: 0..1] of a stick's or trigger's travel that reads as 0: worn
    // sticks rest a little off centre.
    static constexpr float kDeadZone = 0.15f;

    explicit Gamepad(World&) {}

    bool connected() const { return connected_; }
    // 0 inside the dead zone, rising from its edge; 0 while disconnected.
    float axis(PadAxis a) const { return axes_[index(a)]; }
    bool button(PadButton b) const { return held_[index(b)]; }
    // Went down this frame (even if it came up again within it).
    bool button_down(PadButton b) const { return pressed_[index(b)]; }
    // A button went down or a stick or trigger left its dead zone this
    // frame: the player has the pad in hand.
    bool touched() const { return touched_; }

    // The backend's side. Forgets last frame's presses.
    void begin_frame();
    void connect();
    // Lets go of every button and centres every axis, so nothing stays held
    // by a pad that is gone.
    void disconnect();
    // `value` as the device reports it (-1..1, triggers 0..1).
    void set_axis(PadAxis a, float value);
    void set_button(PadButton b, bool held);

    // A vibration of `strength` (0..1) for `seconds`, played by the backend
    // after the frame; of two in one frame the stronger wins.
    struct Pulse {
        float strength = 0.0f;
        float seconds = 0.0f;  // [Units: s]
    };
    void vibrate(Pulse pulse);
    std::optional<Pulse> take_pulse();

private:
    template <class E>
    static std::size_t index(E e) {
        return static_cast<std::size_t>(e);
    }

    bool connected_ = false;
    bool touched_ = false;
    std::array<float, kPadAxisCount> axes_{};
    std::array<bool, kPadButtonCount> held_{};
    std::array<bool, kPadButtonCount> pressed_{};
    std::optional<Pulse> pulse_;
};

}  // namespace engine
