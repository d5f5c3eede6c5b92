/*
 * Sells engine, transmission and wheel levels and paint for crystals, and gives the car what was
 * bought earlier. load_levels() has to run before apply_stored(), which reads the levels it filled
 * in. A level press goes through buy_level(), which charges, applies and stores the new level, or
 * opens the no-crystals prompt through the panels. action_buy_upgrade_ is raised at the start of a
 * press and lowered once the press has been answered, which keeps one press to one purchase or one
 * prompt.
 */
#include "economy/garage_purchases.h"

#include <algorithm>

#include "economy/buy_effect.h"
#include "economy/garage_panels.h"
#include "economy/money.h"
#include "economy/pref_keys.h"
#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/prefs/pref_store.h"
#include "platform/vehicle/vehicle_controller.h"

namespace game {

using garage_widgets::set_active;

GaragePurchases::GaragePurchases(const engine::Component& host, const Levels& levels,
                                 const Car& car, const Effects& effects, bool& action_buy_upgrade,
                                 GaragePanels& panels, const garage_widgets::ButtonClick& click)
    : host_(host),
      levels_(levels),
      car_(car),
      effects_(effects),
      action_buy_upgrade_(action_buy_upgrade),
      panels_(panels),
      click_(click) {}

engine::VehicleController* GaragePurchases::vehicle() const {
    // Null when the car reference is unset or the object has no controller; callers test for it
    // and skip the car's own changes.
    return car_.car ? car_.car->get_component<engine::VehicleController>() : nullptr;
}

void GaragePurchases::load_levels() {
    const engine::PrefStore& prefs = host_.world().prefs();
    // A key that was never stored gives level 0, the unimproved car.
    levels_.engine = prefs.get_float(pref_keys::kEngineLevel, 0.0f);
    levels_.trans = prefs.get_float(pref_keys::kTransLevel, 0.0f);
    levels_.wheels = prefs.get_float(pref_keys::kWheelLevel, 0.0f);
}

void GaragePurchases::apply_stored() {
    // A stored level that is no whole number in range changes nothing in its row.
    engine::VehicleController* car = vehicle();
    if (car) {
        // The arrays are indexed by level, so engine level 2 takes torques[2]. They need one entry
        // more than the top level, because level 0 has its own value.
        for (int level = 0; level <= kTopEngineLvl; ++level) {
            if (levels_.engine == static_cast<float>(level))
                car->engine_torque = *car_.torques[level];
        }
        for (int level = 0; level <= kTopTransLvl; ++level) {
            if (levels_.trans == static_cast<float>(level))
                car->max_speed = *car_.max_speeds[level];
        }
    }
    // Wheels are handled outside the controller check, so the visible sets still match the level
    // when the car has no controller.
    for (int level = 0; level <= kTopWheelLvl; ++level) {
        if (levels_.wheels != static_cast<float>(level)) continue;
        if (car) car->use_wheel_set(level);
        show_wheel_sets(level);
    }
    restore_paint();
}

void GaragePurchases::show_wheel_sets(int level) const {
    for (const auto* sets : {&car_.wheel_sets, &car_.showroom_wheel_sets}) {
        // Every set is written, not just the new one, so the previous set is hidden in the same
        // pass. Level 1 leaves set 1 active and sets 0 and 2 inactive, on the car and the showroom
        // copy alike.
        for (int set = 0; set <= kTopWheelLvl; ++set) set_active(*(*sets)[set], level == set);
    }
}

void GaragePurchases::set_wheel_models(int set) const {
    // Only the four corners: a purchase leaves the extra rear wheels as they are.
    engine::VehicleController* car = vehicle();
    // Set 0 has no branch below. A purchase passes 1 or 2 here, since the level it reaches is at
    // least 1.
    if (!car) return;
    if (set == 1) {
        car->front_left = car->set1_front_left;
        car->front_right = car->set1_front_right;
        car->rear_left = car->set1_rear_left;
        car->rear_right = car->set1_rear_right;
    } else if (set == 2) {
        car->front_left = car->set2_front_left;
        car->front_right = car->set2_front_right;
        car->rear_left = car->set2_rear_left;
        car->rear_right = car->set2_rear_right;
    }
}

void GaragePurchases::purchase_done(const engine::Handle<buy_effect>& effect) {
    click_.play();
    if (effect) effect->play();
    // Lowering the flag tells the rest of buy_level() that this press is spent.
    action_buy_upgrade_ = false;
}

// Walks the levels below top and acts on the one that equals the current level. With level 0 and 5
// crystals, k = 0 charges 1, sets level 1 and leaves 4 crystals. The return value is true only for
// a completed purchase; a prompt, a blocked press or a level already at top gives false.
template <class Apply>
bool GaragePurchases::buy_level(float& level, int top, const char* key,
                                const engine::Handle<buy_effect>& effect, Apply apply) {
    action_buy_upgrade_ = true;
    bool bought = false;
    for (int k = 0; k < top; ++k) {
        if (level != static_cast<float>(k)) continue;
        // After a purchase at k = 0 the level is 1, which matches again at k = 1. The lowered flag
        // stops that second match, so one press cannot climb several levels.
        if (k > 0 && !action_buy_upgrade_) continue;
        const float price = static_cast<float>(price_from(k));
        if (money::crystal1 >= price && !panels_.blocking()) {
            // The price of a step equals the number of the level it leads to: from level 1 the
            // price is 2 and the new level is 2. Changing price_from() to other prices would break
            // this assignment.
            level = price;
            apply(k + 1);
            money::crystal1 -= price;
            if (car_.showroom_car) {
                engine::Transform& showroom = car_.showroom_car->transform();
                const glm::vec3 at = showroom.position();
                showroom.set_local_position({at.x, kShowroomHeight, at.z});
            }
            // The level and the reduced balance are both written, so a reload finds the upgrade
            // together with its payment.
            host_.world().prefs().set_float(key, level);
            host_.world().prefs().set_float(pref_keys::kCrystal, money::crystal1);
            purchase_done(effect);
            bought = true;
        }
        // With whole crystals, a balance of at most k is less than the price k + 1. The flag test
        // matters after a purchase: paying the last crystal at level 0 leaves 0, which would pass
        // the balance test and open the prompt right after a success.
        if (money::crystal1 <= static_cast<float>(k) && !panels_.blocking() &&
            action_buy_upgrade_) {
            panels_.open_prompt();
            click_.play();
            action_buy_upgrade_ = false;
        }
    }
    // At the top level no k matches, so nothing in the loop has lowered the flag.
    if (action_buy_upgrade_ && level == static_cast<float>(top)) action_buy_upgrade_ = false;
    return bought;
}

bool GaragePurchases::buy_engine() {
    return buy_level(levels_.engine, kTopEngineLvl, pref_keys::kEngineLevel, effects_.engine,
                     [this](int level) {
                         if (engine::VehicleController* car = vehicle())
                             car->engine_torque = *car_.torques[level];
                     });
}

bool GaragePurchases::buy_trans() {
    return buy_level(levels_.trans, kTopTransLvl, pref_keys::kTransLevel, effects_.trans,
                     [this](int level) {
                         if (engine::VehicleController* car = vehicle())
                             car->max_speed = *car_.max_speeds[level];
                     });
}

bool GaragePurchases::buy_wheels() {
    return buy_level(levels_.wheels, kTopWheelLvl, pref_keys::kWheelLevel, effects_.wheels,
                     [this](int level) {
                         // The first call changes the controller's wheel references, the second
                         // the visible sets; both are needed for the car to match its level.
                         set_wheel_models(level);
                         show_wheel_sets(level);
                     });
}

bool GaragePurchases::buy_paint() {
    action_buy_upgrade_ = true;
    bool bought = false;
    // Paint has no top level, so it can be bought again as long as a crystal is left.
    if (money::crystal1 >= kPaintPrice && !panels_.blocking()) {
        click_.play();
        const glm::vec4 colour = random_colour();
        if (car_.paint) car_.paint->color = colour;
        money::crystal1 -= kPaintPrice;
        host_.world().prefs().set_float(pref_keys::kCrystal, money::crystal1);
        // A crystal paid for the paint: the colour is progress like a level.
        store_paint(colour);
        if (effects_.paint) effects_.paint->play();
        action_buy_upgrade_ = false;
        bought = true;
    }
    // Buying with the last crystal also leaves 0 here, but the flag is down by then and no prompt
    // follows.
    if (money::crystal1 <= 0.0f && !panels_.blocking() && action_buy_upgrade_) {
        panels_.open_prompt();
        click_.play();
        action_buy_upgrade_ = false;
    }
    return bought;
}

glm::vec4 GaragePurchases::random_colour() const {
    engine::Random& random = host_.world().random();
    // Separate statements fix the order of the draws, so the same generator state gives the same
    // colour.
    const float r = random.value();
    const float g = random.value();
    const float b = random.value();
    return {r, g, b, 1.0f};
}

void GaragePurchases::store_paint(const glm::vec4& colour) const {
    engine::PrefStore& prefs = host_.world().prefs();
    // Alpha is not stored; restore_paint() starts from alpha 1, the value random_colour() gives.
    prefs.set_float(pref_keys::kColorRed, colour.r);
    prefs.set_float(pref_keys::kColorGreen, colour.g);
    prefs.set_float(pref_keys::kColorBlue, colour.b);
}

void GaragePurchases::restore_paint() const {
    const engine::PrefStore& prefs = host_.world().prefs();
    const char* keys[] = {pref_keys::kColorRed, pref_keys::kColorGreen, pref_keys::kColorBlue};
    glm::vec4 colour{0.0f, 0.0f, 0.0f, 1.0f};
    for (int i = 0; i < 3; ++i) {
        // A store from before paint was kept, or with part of it: the scene's paint.
        if (!prefs.has_key(keys[i])) return;
        // Stored channels are limited to the colour range, so 1.4 becomes 1. The colour is
        // gathered locally and assigned only after all three keys were found, so a partial store
        // never gives a mixed colour.
        colour[i] = std::clamp(prefs.get_float(keys[i]), 0.0f, 1.0f);
    }
    if (car_.paint) car_.paint->color = colour;
}

}  // namespace game
