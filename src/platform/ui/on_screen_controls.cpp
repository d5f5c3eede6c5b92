/*
 * Repairs the settings of the on-screen controls when they wake and computes the stick's
 * deflection. joystick_deflection() keeps no state and guards its own inputs, so it does not
 * depend on awake() having run.
 */
#include "platform/ui/on_screen_controls.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <sstream>

#include "platform/core/game_object.h"
#include "platform/core/log.h"

namespace engine {
namespace {

// Staying below 1 keeps the divisor 1 - zone in joystick_deflection() above 0.
constexpr float kMaxDeadZone = 0.9f;

// A float as a scene file would write it: 0, 2.5, -1e+30.
std::string number(float value) {
    std::ostringstream out;
    out << value;
    return out.str();
}

}  // namespace

void OnScreenJoystick::describe(ClassBuilder<OnScreenJoystick>& c) {
    c.field("horizontal_axis", &OnScreenJoystick::horizontal_axis)
        .field("vertical_axis", &OnScreenJoystick::vertical_axis)
        .field("radius", &OnScreenJoystick::radius)
        .field("dead_zone", &OnScreenJoystick::dead_zone)
        .field("color", &OnScreenJoystick::color);
}

void OnScreenJoystick::awake() {
    const std::string self = "OnScreenJoystick " + game_object().path();
    // Written as a negated test so that NaN, which fails every comparison, is replaced too.
    if (!(radius > 0.0f)) {
        log::write(self + ": radius " + number(radius) + " is not above 0; using 100");
        radius = 100.0f;
    }
    if (!(dead_zone >= 0.0f && dead_zone <= kMaxDeadZone)) {
        // NaN is handled first because std::clamp would hand it back unchanged.
        const float used = std::isnan(dead_zone) ? 0.0f : std::clamp(dead_zone, 0.0f, kMaxDeadZone);
        log::write(self + ": dead zone " + number(dead_zone) + " is outside 0..0.9; using " +
                   number(used));
        dead_zone = used;
    }
}

glm::vec2 joystick_deflection(glm::vec2 offset, glm::vec2 radius, float dead_zone) {
    if (!(radius.x > 0.0f && radius.y > 0.0f)) return glm::vec2(0.0f);
    const float zone = std::isnan(dead_zone) ? 0.0f : std::clamp(dead_zone, 0.0f, kMaxDeadZone);
    const glm::vec2 reach{offset.x / radius.x, -offset.y / radius.y};
    const float length = glm::length(reach);
    if (!(length > zone)) return glm::vec2(0.0f);  // also a NaN offset
    // Rescales what lies past the dead zone to 0..1. With radius 100 and zone 0.1, a finger 55 to
    // the right reaches 0.55, and 0.45 / 0.9 gives 0.5. Dividing by the length below keeps the
    // direction.
    const float strength = std::min(1.0f, (length - zone) / (1.0f - zone));
    return reach * (strength / length);
}

void OnScreenButton::describe(ClassBuilder<OnScreenButton>& c) {
    c.field("button", &OnScreenButton::button).field("pressed_tint", &OnScreenButton::pressed_tint);
}

void OnScreenButton::awake() {
    if (button.empty()) {
        log::write("OnScreenButton " + game_object().path() + ": no button name; it holds nothing");
    }
}

}  // namespace engine
