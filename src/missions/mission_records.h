#pragma once

#include <string>
#include <string_view>

namespace engine {
class PrefStore;
}

namespace game {

class mission_marker;

// A mission's saved record and what an ended run pays. The keys sit beside
// the rest of the saved progress, so the restart wipes them with it.
namespace mission_records {

std::string done_key(std::string_view id);        // 1 once completed
std::string best_time_key(std::string_view id);   // [Units: s] fastest completion
std::string best_score_key(std::string_view id);  // highest score of a completion

// The best a mission has seen, as the garage's list shows it.
struct Best {
    bool done = false;
    bool has_time = false;
    float time = 0.0f;
    bool has_score = false;
    float score = 0.0f;
};
Best read(const engine::PrefStore& prefs, std::string_view id);

// What one ended run gave.
struct Payout {
    bool completed = false;
    bool first = false;   // its first completion
    bool record = false;  // beat the saved record, or set the first one
    float money = 0.0f;
    float crystals = 0.0f;
};

// Settles a run: a completion pays the marker's money, crystals for a first
// completion or a beaten record, adds them to the balances and saves them
// and the record at once. `value` is the run's time or score, as the
// marker records. A failed run pays and saves nothing.
Payout settle(engine::PrefStore& prefs, const mission_marker& marker, bool completed, float value);

}  // namespace mission_records
}  // namespace game
