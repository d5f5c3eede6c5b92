/*
 * Puts the object back at a fixed pose on a button press and rations the presses: button_evac adds
 * the cooldown to reloadtime, and update counts it down and shows or hides the button by the same
 * threshold.
 */
#include "vehicle/evacuation.h"

#include "ads/rotator_reclam.h"
#include "platform/audio/audio_source.h"
#include "platform/core/game_object.h"
#include "platform/core/world.h"

namespace game {

void evacuation::describe(engine::ClassBuilder<evacuation>& c) {
    c.field("button_evacuator", &evacuation::button_evacuator)
        .field("reloadtime", &evacuation::reloadtime)
        .field("click", &evacuation::click);
    c.operation("button_evac", &evacuation::button_evac);
}

void evacuation::update() {
    if (reloadtime > 0.0f) reloadtime -= world().time().delta_time;
    if (button_evacuator) button_evacuator->set_active(reloadtime <= kAvailableAt);
}

void evacuation::button_evac() {
    if (auto* source = get_component<engine::AudioSource>()) {
        source->clip = click;
        source->play();
    }
    rotator_reclam::reclam_on_easy = true;
    if (reloadtime > kAvailableAt) return;
    // Physics keeps the body's velocity when its transform is set by code.
    transform().set_local_position(kEvacuationPoint);
    transform().set_local_euler(kEvacuationEuler);
    // Added to what is left, not assigned: a press at 0.8 s leaves 120.8, so the button stays
    // hidden for 119.8 s.
    reloadtime += kCooldown;
}

}  // namespace game
