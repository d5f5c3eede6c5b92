#pragma once

#include <string>

namespace engine {
class PrefStore;
}

namespace game {

// The player's records, kept in the saved progress under the record_* keys.
struct Records {
    float distance = 0.0f;     // [Units: m] driven in any car
    float top_speed = 0.0f;    // [Units: km/h]
    float coins = 0.0f;        // money pickups collected
    float pedestrians = 0.0f;  // knocked down by the car the player drove

    static Records load(const engine::PrefStore& prefs);
    // Writes the keys whose value differs from the store's (an absent key
    // reads as 0, so a wiped store gets no zeros written into it).
    void save(engine::PrefStore& prefs) const;
};

// "850 m", "12.4 km": metres below a kilometre, tenths of a kilometre above.
std::string distance_text(float metres);
// "0:07", "12:34", "1:02:03": whole seconds, never rounded up.
std::string duration_text(float seconds);

}  // namespace game
