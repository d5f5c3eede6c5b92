/*
 * Turns device readings into the pad state a game reads, and control names into enum values. A
 * frame starts with begin_frame, takes set_axis and set_button calls, and ends with take_pulse
 * handing over the vibration asked for meanwhile. The setters are ignored until connect. Held
 * buttons and axes last until they are set again or disconnect clears them, while presses last one
 * frame.
 */
#include "platform/input/gamepad.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace engine {
namespace {

// Looked up by name, so the order is free, but the count is not: an entry too few would leave an
// empty name that maps to A.
constexpr std::array<std::pair<std::string_view, PadButton>, kPadButtonCount> kButtonNames{{
    {"A", PadButton::A},
    {"B", PadButton::B},
    {"X", PadButton::X},
    {"Y", PadButton::Y},
    {"Back", PadButton::Back},
    {"Guide", PadButton::Guide},
    {"Start", PadButton::Start},
    {"LeftStick", PadButton::LeftStick},
    {"RightStick", PadButton::RightStick},
    {"LeftShoulder", PadButton::LeftShoulder},
    {"RightShoulder", PadButton::RightShoulder},
    {"DpadUp", PadButton::DpadUp},
    {"DpadDown", PadButton::DpadDown},
    {"DpadLeft", PadButton::DpadLeft},
    {"DpadRight", PadButton::DpadRight},
}};
constexpr std::array<std::pair<std::string_view, PadAxis>, kPadAxisCount> kAxisNames{{
    {"LeftX", PadAxis::LeftX},
    {"LeftY", PadAxis::LeftY},
    {"RightX", PadAxis::RightX},
    {"RightY", PadAxis::RightY},
    {"TriggerLeft", PadAxis::TriggerLeft},
    {"TriggerRight", PadAxis::TriggerRight},
}};

template <class E, std::size_t N>
std::optional<E> find_name(const std::array<std::pair<std::string_view, E>, N>& names,
                           std::string_view name) {
    for (const auto& [known, value] : names) {
        if (known == name) return value;
    }
    return std::nullopt;
}

}  // namespace

std::optional<PadButton> pad_button_from_name(std::string_view name) {
    return find_name(kButtonNames, name);
}

std::optional<PadAxis> pad_axis_from_name(std::string_view name) {
    return find_name(kAxisNames, name);
}

void Gamepad::begin_frame() {
    pressed_.fill(false);
    touched_ = false;
}

void Gamepad::connect() { connected_ = true; }

void Gamepad::disconnect() {
    connected_ = false;
    axes_.fill(0.0f);
    held_.fill(false);
    pressed_.fill(false);
}

void Gamepad::set_axis(PadAxis a, float value) {
    // A NaN would pass through std::clamp, so it is dropped here and the axis keeps its last
    // reading.
    if (!connected_ || !std::isfinite(value)) return;
    const float clamped = std::clamp(value, -1.0f, 1.0f);
    const float magnitude = std::abs(clamped);
    // Stretches the travel beyond the dead zone over the full range, so the reading does not jump
    // at the edge: -0.575 gives -(0.425 / 0.85) = -0.5.
    const float read = magnitude <= kDeadZone
                           ? 0.0f
                           : std::copysign((magnitude - kDeadZone) / (1.0f - kDeadZone), clamped);
    // Compared before the store below: a stick held still or returning to 0 does not count as
    // touched.
    if (read != 0.0f && read != axes_[index(a)]) touched_ = true;
    axes_[index(a)] = read;
}

void Gamepad::set_button(PadButton b, bool held) {
    if (!connected_) return;
    // Only the change from up to down counts, so a repeated down adds no second press.
    if (held && !held_[index(b)]) {
        pressed_[index(b)] = true;
        touched_ = true;
    }
    held_[index(b)] = held;
}

void Gamepad::vibrate(Pulse pulse) {
    pulse.strength = std::clamp(std::isfinite(pulse.strength) ? pulse.strength : 0.0f, 0.0f, 1.0f);
    pulse.seconds = std::clamp(std::isfinite(pulse.seconds) ? pulse.seconds : 0.0f, 0.0f, 2.0f);
    if (pulse.strength <= 0.0f || pulse.seconds <= 0.0f) return;
    // At equal strength the earlier pulse stays. begin_frame leaves it alone, so it waits until
    // take_pulse empties the slot.
    if (!pulse_ || pulse.strength > pulse_->strength) pulse_ = pulse;
}

std::optional<Gamepad::Pulse> Gamepad::take_pulse() { return std::exchange(pulse_, std::nullopt); }

}  // namespace engine
