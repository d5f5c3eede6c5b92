/*
 * Keeps the two balances that the rest of the game reads and changes directly as class-wide
 * values. They are loaded from the preference store at start, then held within their limits every
 * frame and written back at a fixed interval.
 */
#include "economy/money.h"

#include <algorithm>

#include "economy/pref_keys.h"
#include "platform/core/log.h"
#include "platform/core/shared_values.h"
#include "platform/core/world.h"
#include "platform/prefs/pref_store.h"
#include "shared/value_groups.h"

namespace game {

float money::money1 = pref_keys::kDefaultMoney;
float money::crystal1 = pref_keys::kDefaultCrystal;
const engine::SharedValue balances[] = {
    {money::money1, "money::money1", value_group::kProgress},
    {money::crystal1, "money::crystal1", value_group::kProgress},
};

void money::describe(engine::ClassBuilder<money>& c) {
    c.field("save_time", &money::save_time)
        .class_value("money1", &money::money1)
        .class_value("crystal1", &money::crystal1);
}

void money::save(engine::PrefStore& prefs) {
    prefs.set_float(pref_keys::kMoney, money1);
    prefs.set_float(pref_keys::kCrystal, crystal1);
}

// Asking has_key first keeps a stored 0 as 0; the defaults apply only when nothing was saved. The
// full interval delays the first periodic save.
void money::start() {
    const engine::PrefStore& prefs = world().prefs();
    money1 = prefs.has_key(pref_keys::kMoney) ? prefs.get_float(pref_keys::kMoney)
                                              : pref_keys::kDefaultMoney;
    crystal1 = prefs.has_key(pref_keys::kCrystal) ? prefs.get_float(pref_keys::kCrystal)
                                                  : pref_keys::kDefaultCrystal;
    save_time = kSaveInterval;
}

void money::update() {
    save_time -= world().time().delta_time;
    // With 0.01 left, a frame of 0.03 brings the timer to -0.02, and the next wait is shorter by
    // 0.02.
    if (save_time <= 0.0f) {
        save(world().prefs());
        // Adding keeps the cadence tied to the first frame; a frame longer
        // than the interval leaves the timer due again next frame.
        save_time += kSaveInterval;
        engine::log::write("money, crystal - save");
    }
    crystal1 = std::clamp(crystal1, 0.0f, kCrystalCap);
    money1 = std::clamp(money1, 0.0f, kMoneyCap);
}

}  // namespace game
