/*
 * Moves the four records between the preference store and a Records value, and formats distances
 * and durations as short label texts. Loading falls back to zero for a missing key, and saving
 * compares against the same fallback, so the two agree on what an absent record means.
 */
#include "progress/records.h"

#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <utility>

#include "economy/pref_keys.h"
#include "platform/prefs/pref_store.h"

namespace game {

Records Records::load(const engine::PrefStore& prefs) {
    return {.distance = prefs.get_float(pref_keys::kRecordDistance, 0.0f),
            .top_speed = prefs.get_float(pref_keys::kRecordTopSpeed, 0.0f),
            .coins = prefs.get_float(pref_keys::kRecordCoins, 0.0f),
            .pedestrians = prefs.get_float(pref_keys::kRecordPedestrians, 0.0f)};
}

void Records::save(engine::PrefStore& prefs) const {
    for (const auto& [key, value] : {std::pair{pref_keys::kRecordDistance, distance},
                                     std::pair{pref_keys::kRecordTopSpeed, top_speed},
                                     std::pair{pref_keys::kRecordCoins, coins},
                                     std::pair{pref_keys::kRecordPedestrians, pedestrians}}) {
        // Each write reaches the disk: skip the ones that change nothing.
        if (prefs.get_float(key, 0.0f) != value) prefs.set_float(key, value);
    }
}

std::string distance_text(float metres) {
    char buffer[32];
    // A negative, infinite or NaN distance reads as "0 m".
    const double m = std::isfinite(metres) ? std::max(0.0, static_cast<double>(metres)) : 0.0;
    // Decided on the rounded value, so 999.7 m reads "1.0 km", not "1000 m".
    if (std::round(m) < 1000.0) {
        std::snprintf(buffer, sizeof buffer, "%.0f m", m);
    } else {
        std::snprintf(buffer, sizeof buffer, "%.1f km", m / 1000.0);
    }
    return buffer;
}

std::string duration_text(float seconds) {
    // The finite check comes before the cast, as converting an infinite or NaN float to long is
    // undefined. Zero, negative and non-finite times give "0:00".
    const long total =
        std::isfinite(seconds) && seconds > 0.0f ? static_cast<long>(std::floor(seconds)) : 0;
    char buffer[32];
    if (total >= 3600) {
        // 3723.9 s floors to 3723: 3723 / 3600 = 1, 62 % 60 = 2 and 3723 % 60 = 3, giving
        // "1:02:03".
        std::snprintf(buffer, sizeof buffer, "%ld:%02ld:%02ld", total / 3600, total / 60 % 60,
                      total % 60);
    } else {
        std::snprintf(buffer, sizeof buffer, "%ld:%02ld", total / 60, total % 60);
    }
    return buffer;
}

}  // namespace game
