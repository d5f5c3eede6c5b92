/*
 * Turns a finger's drag around a centre point into a wheel angle. Each track() call either looks
 * for a new finger or follows the one it holds, adds the change in that finger's bearing to the
 * angle, and otherwise lets the angle run back to zero. It ends by moving the knob to match. The
 * finger is remembered by id between calls, since the pointer itself is looked up afresh.
 */
#include "control/steering_wheel.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/ui/ui_components.h"
#include "platform/ui/ui_layout.h"

namespace game {
namespace {

// Nearer the centre than this share of the wheel, a finger's bearing jumps
// about with every pixel: it holds the wheel but does not turn it.
constexpr float kStillCentre = 0.15f;

float bearing(glm::vec2 offset) { return glm::degrees(std::atan2(offset.y, offset.x)); }

}  // namespace

float bearing_change(float from, float to) {
    // Bearings wrap at 180 degrees: from 170 to -170 the raw difference is -340, which becomes
    // +20, so crossing the seam does not spin the wheel back.
    float change = std::fmod(to - from, 360.0f);
    if (change > 180.0f) change -= 360.0f;
    if (change < -180.0f) change += 360.0f;
    return change;
}

void SteeringWheel::describe(engine::ClassBuilder<SteeringWheel>& c) {
    c.field("max_angle", &SteeringWheel::max_angle)
        .field("return_speed", &SteeringWheel::return_speed)
        .field("rim", &SteeringWheel::rim)
        .field("knob_size", &SteeringWheel::knob_size)
        .field("knob", &SteeringWheel::knob)
        .field("angle", &SteeringWheel::angle)
        .field("held", &SteeringWheel::held);
}

void SteeringWheel::awake() {
    // Written as a negated test so that a NaN is replaced too.
    if (!(max_angle > 0.0f)) {
        engine::log::write("SteeringWheel on " + game_object().path() +
                           ": max_angle must be above 0; 135 is used");
        max_angle = 135.0f;
    }
    show_knob();
}

void SteeringWheel::track(engine::Input& input, float dt) {
    engine::Pointer* finger = nullptr;
    if (held) {
        for (engine::Pointer& p : input.pointers()) {
            if (p.id == finger_ && p.owner == this) finger = &p;
        }
        // A lifted or vanished finger lets go here, and the spring back below starts in this same
        // call.
        if (!finger || finger->released) held = false;
    } else {
        for (engine::Pointer& p : input.pointers()) {
            if (!p.pressed || p.released || p.owner) continue;
            if (!finger) {
                // Only a new finger needs the layout: where the wheel stands now.
                for (const engine::UiElement& e : engine::layout_ui(world())) {
                    if (e.object != &game_object()) continue;
                    if (!e.rect.contains(p.position)) break;
                    finger = &p;
                    // Centre and scale are kept for the whole drag, so a later layout change does
                    // not shift the bearings.
                    centre_ = e.rect.center();
                    pixels_per_unit_ = e.scale.y;
                    break;
                }
            }
        }
        if (finger) {
            finger->owner = this;
            finger_ = finger->id;
            // Starting from the finger's own bearing means that taking hold does not turn the
            // wheel.
            finger_angle_ = bearing(finger->position - centre_);
            held = true;
        }
    }

    if (held && finger) {
        const glm::vec2 offset = finger->position - centre_;
        // With a rim of 100 and a scale of 2, this is 30 pixels.
        const float still = kStillCentre * rim * pixels_per_unit_;
        if (glm::length(offset) > still) {
            const float now = bearing(offset);
            angle = std::clamp(angle + bearing_change(finger_angle_, now), -max_angle, max_angle);
            // Updated even when the angle is clamped at full lock, so dragging back turns the
            // wheel at once.
            finger_angle_ = now;
        }
    } else {
        const float back = std::max(return_speed, 0.0f) * dt;
        // The last step lands exactly on zero instead of overshooting: at 540 deg/s and a 0.02 s
        // frame, anything within 10.8 degrees becomes 0.
        angle = std::abs(angle) <= back ? 0.0f : angle - std::copysign(back, angle);
    }
    show_knob();
}

void SteeringWheel::show_knob() {
    if (!knob) return;
    auto* r = knob->get_component<engine::UIRect>();
    if (!r) return;
    // Straight up at rest; clockwise as the wheel turns right.
    const float a = glm::radians(angle - 90.0f);
    const glm::vec2 at = rim * glm::vec2(std::cos(a), std::sin(a));
    r->anchor_min = r->anchor_max = glm::vec2(0.5f);
    r->offset_min = at - glm::vec2(knob_size * 0.5f);
    r->offset_max = at + glm::vec2(knob_size * 0.5f);
}

}  // namespace game
