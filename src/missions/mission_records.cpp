/*
 * Builds a mission's saved keys from its id, reads its record through them and settles a finished
 * run against that record. settle reads the old state first, works out the payout from it, then
 * updates the shared balances and the store.
 */
#include "missions/mission_records.h"

#include <algorithm>

#include "economy/money.h"
#include "economy/pref_keys.h"
#include "missions/mission_marker.h"
#include "platform/prefs/pref_store.h"

namespace game::mission_records {
namespace {

std::string key(std::string_view id, std::string_view what) {
    std::string k = "mission_";
    k += id;
    k += '_';
    k += what;
    return k;
}

}  // namespace

std::string done_key(std::string_view id) { return key(id, "done"); }
std::string best_time_key(std::string_view id) { return key(id, "best_time"); }
std::string best_score_key(std::string_view id) { return key(id, "best_score"); }

Best read(const engine::PrefStore& prefs, std::string_view id) {
    Best best;
    best.done = prefs.get_float(done_key(id)) >= 1.0f;
    // has_key tells a record never set from a saved value of 0.
    best.has_time = prefs.has_key(best_time_key(id));
    best.time = prefs.get_float(best_time_key(id));
    best.has_score = prefs.has_key(best_score_key(id));
    best.score = prefs.get_float(best_score_key(id));
    return best;
}

Payout settle(engine::PrefStore& prefs, const mission_marker& marker, bool completed, float value) {
    Payout pay;
    if (!completed) return pay;
    // Read before the writes below, which would otherwise make the run look like its own
    // predecessor.
    const Best before = read(prefs, marker.id);
    pay.completed = true;
    pay.first = !before.done;
    // Strict comparisons: a run that equals the record does not beat it.
    const bool beaten = marker.records_time() ? (!before.has_time || value < before.time)
                                              : (!before.has_score || value > before.score);
    pay.record = beaten;
    pay.money = marker.reward_money;
    // A first completion takes precedence: with 5 crystals for the first and 2 for a record it
    // pays 5, not 7.
    pay.crystals = pay.first ? marker.crystals_first : beaten ? marker.crystals_record : 0.0f;

    // The cap clips the balance, not pay.money: 950 plus 100 under a cap of 1000 saves 1000 and
    // still reports 100.
    money::money1 = std::min(money::money1 + pay.money, money::kMoneyCap);
    money::crystal1 = std::min(money::crystal1 + pay.crystals, money::kCrystalCap);
    prefs.set_float(pref_keys::kMoney, money::money1);
    prefs.set_float(pref_keys::kCrystal, money::crystal1);
    if (pay.first) prefs.set_float(done_key(marker.id), 1.0f);
    if (beaten) {
        prefs.set_float(
            marker.records_time() ? best_time_key(marker.id) : best_score_key(marker.id), value);
    }
    return pay;
}

}  // namespace game::mission_records
