/*
 * Polls the state of other components on each update and mirrors it on the game screen: driving
 * readouts, the tow cooldown, repair progress, the pause overlay and two-state controls. Each
 * update finds its source component through a handle and returns early when it is absent, leaving
 * the screen as it was. A value that becomes text is compared with the last one handled, and the
 * remembered values start outside the displayed range so that the first reading gets through. Data
 * flows one way, from the game to the screen.
 */
#include "scene/hud.h"

#include <algorithm>
#include <cmath>

#include "control/camera_views.h"
#include "economy/menugarage.h"
#include "platform/ui/ui_components.h"
#include "platform/vehicle/vehicle_audio.h"
#include "platform/vehicle/vehicle_controller.h"
#include "vehicle/car_live.h"
#include "vehicle/evacuation.h"
#include "vehicle/migalka.h"

namespace game {
namespace {

// Null stands for both an unset handle and an object without a UIText, so callers need a single
// check.
engine::UIText* text_of(const engine::Handle<engine::GameObject>& object) {
    return object ? object->get_component<engine::UIText>() : nullptr;
}

// Compares with the object's own active flag first, so a call on every frame reaches set_active
// only when the state has to change.
void show(const engine::Handle<engine::GameObject>& object, bool shown) {
    if (object && object->active_self() != shown) object->set_active(shown);
}

}  // namespace

// ---- speedometer -----------------------------------------------------------------

void speedometer::describe(engine::ClassBuilder<speedometer>& c) {
    c.field("car", &speedometer::car)
        .field("speed_text", &speedometer::speed_text)
        .field("gear_text", &speedometer::gear_text)
        .field("rpm_bar", &speedometer::rpm_bar);
}

void speedometer::update() {
    const auto* board = car ? car->get_component<engine::DashboardInputs>() : nullptr;
    if (!board) return;
    // Flooring at 0 before rounding keeps the result clear of the initial -1. A KMH of 49.6 reads
    // 50, and -3 reads 0.
    const int speed = static_cast<int>(std::lround(std::max(board->KMH, 0.0f)));
    if (speed != shown_speed_) {
        if (engine::UIText* text = text_of(speed_text)) text->text = std::to_string(speed);
        shown_speed_ = speed;
    }
    const int gear = static_cast<int>(board->Gear);
    if (gear != shown_gear_) {
        if (engine::UIText* text = text_of(gear_text)) {
            // Any negative gear reads "R", while 0 is printed as the digit.
            text->text = gear < 0 ? "R" : std::to_string(gear);
        }
        shown_gear_ = gear;
    }
    if (rpm_bar) {
        // Maps idle to 0 and redline to 1, so an RPM halfway between them gives half the bar.
        // Without the clamp an RPM below idle would give a negative scale and one past redline
        // would stretch the bar beyond its full width.
        const float share =
            std::clamp((board->RPM - engine::VehicleAudio::kIdleRpm) /
                           (engine::VehicleAudio::kRedlineRpm - engine::VehicleAudio::kIdleRpm),
                       0.0f, 1.0f);
        rpm_bar->transform().set_local_scale({share, 1.0f, 1.0f});
    }
}

// ---- cooldown_display ---------------------------------------------------------------

void cooldown_display::describe(engine::ClassBuilder<cooldown_display>& c) {
    c.field("evacuation", &cooldown_display::evacuation)
        .field("placeholder", &cooldown_display::placeholder)
        .field("seconds_text", &cooldown_display::seconds_text);
}

void cooldown_display::update() {
    const auto* tow = evacuation ? evacuation->get_component<game::evacuation>() : nullptr;
    if (!tow) return;
    // The control comes back once the cooldown is down to 1 s.
    const bool cooling = tow->reloadtime > 1.0f;
    show(placeholder, cooling);
    // The text and shown_ keep their last values while the placeholder is hidden; they still agree
    // with each other when the next cooldown starts.
    if (!cooling) return;
    // Counts down to the 1 s threshold, not to 0: a reloadtime of 5.3 leaves 4.3 and reads "5 s".
    // Cooling requires more than 1 s, so the rounded-up result is at least 1.
    const int left = static_cast<int>(std::ceil(tow->reloadtime - 1.0f));
    if (left == shown_) return;
    if (engine::UIText* text = text_of(seconds_text)) text->text = std::to_string(left) + " s";
    shown_ = left;
}

// ---- repair_indicator -------------------------------------------------------------

void repair_indicator::describe(engine::ClassBuilder<repair_indicator>& c) {
    c.field("car", &repair_indicator::car)
        .field("indicator", &repair_indicator::indicator)
        .field("text", &repair_indicator::text);
}

void repair_indicator::update() {
    const auto* life = car ? car->get_component<car_live>() : nullptr;
    if (!life) return;
    // The flag can stay set after the car is full, so the health test is what hides the indicator
    // at 100. The flag belongs to the instance, while health is a static of the class.
    const bool repairing = life->remont && car_live::health < 100.0f;
    show(indicator, repairing);
    if (!repairing) return;
    // Truncating keeps 100% from showing early: 99.9 reads 99. An impact can take life below 0
    // between updates, which the clamp shows as 0.
    const int percent = static_cast<int>(std::clamp(car_live::health, 0.0f, 100.0f));
    if (percent == shown_) return;
    if (engine::UIText* label = text_of(text))
        label->text = "REPAIR " + std::to_string(percent) + "%";
    shown_ = percent;
}

// ---- pause_overlay -----------------------------------------------------------------

void pause_overlay::describe(engine::ClassBuilder<pause_overlay>& c) {
    c.field("garage", &pause_overlay::garage).field("overlay", &pause_overlay::overlay);
}

void pause_overlay::update() {
    const auto* screen = garage ? garage->get_component<menugarage>() : nullptr;
    if (!screen) return;
    // A pause while the garage is open does not bring up the overlay.
    show(overlay, screen->pause_game && !screen->garage);
}

// ---- toggle_state -------------------------------------------------------------------

void toggle_state::describe(engine::ClassBuilder<toggle_state>& c) {
    c.field("kind", &toggle_state::kind)
        .field("source", &toggle_state::source)
        .field("label", &toggle_state::label)
        .field("on_text", &toggle_state::on_text)
        .field("off_text", &toggle_state::off_text)
        .field("on_color", &toggle_state::on_color)
        .field("off_color", &toggle_state::off_color);
}

void toggle_state::update() {
    if (!source) return;
    // An int, so that it compares with shown_, whose initial -1 matches neither state and forces
    // the first write.
    int on = 0;
    if (kind == "beacon") {
        const auto* beacon = source->get_component<Migalka>();
        if (!beacon) return;
        // Only a count of exactly 1 is on; any other value reads as off.
        on = beacon->migalkaChangeCount == 1 ? 1 : 0;
    } else if (kind == "view") {
        const auto* views = source->get_component<CamManager>();
        if (!views) return;
        on = views->cameraChangeCount == CamManager::kCockpitView ? 1 : 0;
    } else {
        // An unknown kind leaves the image and label untouched.
        return;
    }
    if (on == shown_) return;
    // The image sits on this component's own object and the text on the separate label object;
    // either can be missing without holding back the other.
    if (auto* image = get_component<engine::UIImage>()) image->color = on ? on_color : off_color;
    if (engine::UIText* text = text_of(label)) text->text = on ? on_text : off_text;
    shown_ = on;
}

}  // namespace game
