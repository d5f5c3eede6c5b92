/*
 * Turns the chosen driving scheme into steering and pedal axes. Saved settings reach `apply`,
 * which stores the scheme number and shows the matching controls; `drive` then runs once a frame,
 * reads the input source of that scheme and writes the axes. The last written values are kept
 * between frames, so a released control is written as 0 once and then left alone. The settings are
 * applied before the frame task joins, so the first `drive` already sees the saved scheme.
 */
#include "control/driving_scheme.h"

#include <algorithm>
#include <cmath>

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/shared_values.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/settings/settings.h"
#include "platform/ui/ui_components.h"
#include "shared/value_groups.h"

namespace game {

engine::Handle<DrivingScheme> DrivingScheme::manager;
const engine::SharedValue driving_scheme_values[] = {
    {DrivingScheme::manager, "DrivingScheme::manager", value_group::kSession},
};

// With a dead zone of 3 and full lock at 25, a roll of 14 is 11 past the edge of a span of 22 and
// gives 0.5; -14 gives -0.5.
float tilt_steer(float roll, float dead_zone, float full) {
    // A NaN would pass the comparison below and come out as the steering value.
    if (!std::isfinite(roll)) return 0.0f;
    // Measured from the edge of the dead zone, so steering grows from 0 there instead of jumping.
    const float past = std::abs(roll) - dead_zone;
    if (past <= 0.0f) return 0.0f;
    // The floor keeps the divisor positive even when `full` is not above `dead_zone`.
    const float span = std::max(full - dead_zone, 1e-3f);
    return std::copysign(std::min(past / span, 1.0f), roll);
}

void DrivingScheme::describe(engine::ClassBuilder<DrivingScheme>& c) {
    c.field("sticks_controls", &DrivingScheme::sticks_controls)
        .field("buttons_controls", &DrivingScheme::buttons_controls)
        .field("wheel_controls", &DrivingScheme::wheel_controls)
        .field("pedal_controls", &DrivingScheme::pedal_controls)
        .field("handbrake_labels", &DrivingScheme::handbrake_labels)
        .field("steering_sticks", &DrivingScheme::steering_sticks)
        .field("wheels", &DrivingScheme::wheels)
        .field("tilt_dead_zone", &DrivingScheme::tilt_dead_zone)
        .field("tilt_full", &DrivingScheme::tilt_full)
        .field("control_scheme", &DrivingScheme::control_scheme)
        .field("steer_sensitivity", &DrivingScheme::steer_sensitivity)
        .field("tilt_neutral", &DrivingScheme::tilt_neutral)
        .class_value("manager", &DrivingScheme::manager);
}

void DrivingScheme::awake() {
    manager = handle_as<DrivingScheme>();
    // Written as a negated "greater than" so that a NaN in either field is caught too.
    if (!(tilt_full > tilt_dead_zone)) {
        engine::log::write("DrivingScheme on " + game_object().path() +
                           ": tilt_full must be above tilt_dead_zone; 3 and 25 are used");
        // Both are replaced together: keeping one could leave the pair in the wrong order again.
        tilt_dead_zone = 3.0f;
        tilt_full = 25.0f;
    }
    apply(PlayerSettings::read(world().prefs(),
                               world().service<engine::RunSettings>().values.status_overlay));
    // After the UI, which joined when the world was made: the touches are taken.
    task_ = world().phases().join(engine::FramePhase::input, "driving_scheme",
                                  [this](float) { drive(); });
}

// The frame task captures `this`, so it must leave before the object is gone.
void DrivingScheme::on_destroy() { world().phases().leave(task_); }

// Can be called again to switch schemes. It writes no axis itself: if the new scheme reads 0, the
// next `drive` writes that 0 over what the old scheme left.
void DrivingScheme::apply(const PlayerSettings& settings) {
    control_scheme = static_cast<int>(settings.control_scheme);
    steer_sensitivity = settings.steer_sensitivity;
    tilt_neutral = settings.tilt_neutral;
    const auto show = [](std::vector<engine::Handle<engine::GameObject>>& objects, bool shown) {
        for (engine::Handle<engine::GameObject>& o : objects) {
            if (o) o->set_active(shown);
        }
    };
    show(sticks_controls, scheme() == Scheme::sticks);
    show(buttons_controls, scheme() == Scheme::buttons);
    show(wheel_controls, scheme() == Scheme::wheel);
    // Tilt has no list of its own; these pedals are all it shows.
    show(pedal_controls, scheme() != Scheme::sticks);
    for (engine::Handle<engine::GameObject>& label : handbrake_labels) {
        auto* text = label ? label->get_component<engine::UIText>() : nullptr;
        if (text) text->text = scheme() == Scheme::sticks ? "BRAKE" : "HAND\nBRAKE";
    }
}

void DrivingScheme::drive() {
    engine::Input& input = world().input();
    const auto held = [&input](const char* button) { return input.button(button) ? 1.0f : 0.0f; };
    float steer = 0.0f;
    float pedals = 0.0f;
    switch (scheme()) {
        case Scheme::sticks:
            for (const engine::Handle<engine::OnScreenJoystick>& stick : steering_sticks) {
                // The last held stick in the list decides. One whose panel is hidden does not
                // count, even if still marked as held.
                if (stick && stick->held && stick->active_and_enabled()) steer = stick->value.x;
            }
            break;
        case Scheme::buttons:
            // Both buttons together cancel to 0.
            steer = (held("SteerRight") - held("SteerLeft")) * kButtonSteer;
            break;
        case Scheme::tilt:
            // The device is always tilted some way: it steers only while GAS and BRAKE show.
            if (std::any_of(pedal_controls.begin(), pedal_controls.end(),
                            [](const engine::Handle<engine::GameObject>& o) {
                                return o && o->active_in_hierarchy();
                            })) {
                // With a neutral of 10, a device at 24 counts as rolled by 14.
                steer = tilt_steer(input.tilt() - tilt_neutral, tilt_dead_zone, tilt_full);
            }
            break;
        case Scheme::wheel:
            for (engine::Handle<SteeringWheel>& wheel : wheels) {
                if (!wheel || !wheel->active_and_enabled()) continue;
                wheel->track(input, world().time().unscaled_delta_time);
                // A released wheel goes on steering until its angle is back at 0.
                if (wheel->held || wheel->angle != 0.0f) steer = wheel->steer();
            }
            break;
    }
    // Under the sticks `pedals` stays 0, so the vertical axis is left to its other writers.
    if (scheme() != Scheme::sticks) pedals = held("Gas") - held("Brake");

    steer = std::clamp(steer * steer_sensitivity, -1.0f, 1.0f);
    // Steering of 0.4, 0, 0 over three frames writes 0.4, then 0, then nothing.
    if (steer != 0.0f || written_steer_ != 0.0f) input.set_axis("Horizontal", steer);
    if (pedals != 0.0f || written_pedals_ != 0.0f) input.set_axis("Vertical", pedals);
    written_steer_ = steer;
    written_pedals_ = pedals;
}

}  // namespace game
