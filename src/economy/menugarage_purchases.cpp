// The upgrade purchases: engine, transmission and wheel levels and paint,
// bought for crystals one press at a time, and the paint kept in the store.
#include <algorithm>

#include "economy/buy_effect.h"
#include "economy/garage_widgets.h"
#include "economy/menugarage.h"
#include "economy/money.h"
#include "economy/pref_keys.h"
#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/prefs/pref_store.h"
#include "platform/vehicle/vehicle_controller.h"
#include "shared/ad_request.h"

namespace game {

using garage_widgets::set_active;

// One comparison per set drives both the player's car and the showroom copy. Levels 0 to 2 show
// exactly one set on each car; any other value hides all six objects.
void menugarage::show_wheel_sets(int level) {
    set_active(wheels0, level == 0);
    set_active(wheels1, level == 1);
    set_active(wheels2, level == 2);
    set_active(wheels0garage, level == 0);
    set_active(wheels1garage, level == 1);
    set_active(wheels2garage, level == 2);
}

// Set 0 matches neither branch and changes nothing; a wheel purchase passes 1 or more, so it never
// asks for it.
void menugarage::set_wheel_models(int set) {
    // Only the four corners: a purchase leaves the extra rear wheels as they are.
    engine::VehicleController* car = vehicle();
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

// Called by buy_level once level and balance are stored. Clearing action_buy_upgrade tells the
// rest of buy_level that this press has been served.
void menugarage::purchase_done(const engine::Handle<buy_effect>& effect) {
    ad_request::ask_chance();
    play_click();
    if (effect) effect->play();
    action_buy_upgrade = false;
}

// Sells at most one level per press; going from level k to k + 1 costs k + 1 crystals. The loop
// looks for the k equal to the current level, and the flag keeps it from also selling the level
// after the one just reached. At level 1 with 5 crystals, k = 1 charges 2 and leaves level 2 and 3
// crystals; k = 2 then matches the new level but is skipped because the flag is down.
template <class Apply>
void menugarage::buy_level(float& level, int top, const char* key,
                           const engine::Handle<buy_effect>& effect, Apply apply) {
    action_buy_upgrade = true;
    for (int k = 0; k < top; ++k) {
        if (level != static_cast<float>(k)) continue;
        if (k > 0 && !action_buy_upgrade) continue;
        const float price = static_cast<float>(k + 1);
        if (money::crystal1 >= price && !purchases_blocked()) {
            level = price;
            apply(k + 1);
            money::crystal1 -= price;
            if (car01garage) {
                const glm::vec3 at = car01garage->transform().position();
                car01garage->transform().set_local_position({at.x, kShowroomHeight, at.z});
            }
            // Level and balance are stored together; with only one of them written, a reload could
            // bring back an unpaid level or a payment without its level.
            world().prefs().set_float(key, level);
            world().prefs().set_float(pref_keys::kCrystal, money::crystal1);
            purchase_done(effect);
        }
        // This test also runs right after a sale. Spending the only crystal on level 1 leaves 0 <=
        // 0, so without the cleared flag a successful purchase would open the no-crystals prompt.
        if (money::crystal1 <= static_cast<float>(k) && !purchases_blocked() &&
            action_buy_upgrade) {
            nocoins = true;
            play_click();
            action_buy_upgrade = false;
        }
    }
    if (action_buy_upgrade && level == static_cast<float>(top)) action_buy_upgrade = false;
}

// The table starts at level 1, so level 2 reads index 1, EngineTorqueLvl_2. Raising kTopEngineLvl
// above 3 needs more entries here.
void menugarage::button_engine_lvl() {
    buy_level(EngineLvl, kTopEngineLvl, pref_keys::kEngineLevel, engine_buy_effect,
              [this](int level) {
                  const float torques[] = {EngineTorqueLvl_1, EngineTorqueLvl_2, EngineTorqueLvl_3};
                  if (engine::VehicleController* car = vehicle())
                      car->engine_torque = torques[level - 1];
              });
}

void menugarage::button_trans_lvl() {
    buy_level(TransLvl, kTopTransLvl, pref_keys::kTransLevel, trans_buy_effect, [this](int level) {
        const float speeds[] = {MaxSpeedLvl_1, MaxSpeedLvl_2, MaxSpeedLvl_3};
        if (engine::VehicleController* car = vehicle()) car->max_speed = speeds[level - 1];
    });
}

void menugarage::button_wheel_lvl() {
    buy_level(WheelLvl, kTopWheelLvl, pref_keys::kWheelLevel, wheel_buy_effect, [this](int level) {
        set_wheel_models(level);
        show_wheel_sets(level);
    });
}

// Paint has no top level, so each press can charge one crystal again. The flag works as in
// buy_level: paying with the last crystal must not raise the prompt.
void menugarage::button_color_lvl() {
    action_buy_upgrade = true;
    if (money::crystal1 >= 1.0f && !purchases_blocked()) {
        ad_request::ask_chance();
        play_click();
        const glm::vec4 colour = RandomColour();
        if (car01mat) car01mat->color = colour;
        money::crystal1 -= 1.0f;
        world().prefs().set_float(pref_keys::kCrystal, money::crystal1);
        // A crystal paid for the paint: the colour is progress like a level.
        store_paint(colour);
        if (color_buy_effect) color_buy_effect->play();
        action_buy_upgrade = false;
    }
    if (money::crystal1 <= 0.0f && !purchases_blocked() && action_buy_upgrade) {
        nocoins = true;
        play_click();
        action_buy_upgrade = false;
    }
}

// Separate locals fix the order of the draws; as arguments of an ordinary constructor call their
// order would be unspecified.
glm::vec4 menugarage::RandomColour() {
    engine::Random& random = world().random();
    const float r = random.value();
    const float g = random.value();
    const float b = random.value();
    return {r, g, b, 1.0f};
}

// Alpha is not stored, since restore_paint sets it to 1.
void menugarage::store_paint(const glm::vec4& colour) {
    engine::PrefStore& prefs = world().prefs();
    prefs.set_float(pref_keys::kColorRed, colour.r);
    prefs.set_float(pref_keys::kColorGreen, colour.g);
    prefs.set_float(pref_keys::kColorBlue, colour.b);
}

// The material is touched only after all three channels have been read, so a partial store cannot
// mix two paints. A stored 1.5 is clamped to 1.
void menugarage::restore_paint() {
    const engine::PrefStore& prefs = world().prefs();
    const char* keys[] = {pref_keys::kColorRed, pref_keys::kColorGreen, pref_keys::kColorBlue};
    glm::vec4 colour{0.0f, 0.0f, 0.0f, 1.0f};
    for (int i = 0; i < 3; ++i) {
        // A store from before paint was kept, or with part of it: the scene's paint.
        if (!prefs.has_key(keys[i])) return;
        colour[i] = std::clamp(prefs.get_float(keys[i]), 0.0f, 1.0f);
    }
    if (car01mat) car01mat->color = colour;
}

}  // namespace game
