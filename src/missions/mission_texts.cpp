/*
 * Builds the short texts the player reads from mission numbers. record() chooses the format from
 * the marker, lap() for a timed mission and whole() with a unit otherwise, and list_row() relies
 * on that choice; time_left() hands the remainder to clock(). No state is kept between calls.
 */
#include "missions/mission_texts.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "missions/mission_marker.h"

namespace game::mission_texts {
namespace {

std::string whole(float v) { return std::to_string(static_cast<int>(std::lround(v))); }

}  // namespace

std::string clock(float seconds) {
    // The small subtraction stops float noise from adding a second: 42.0004 stays 42, while 41.2
    // rounds up to 42. Negative input gives 0:00.
    const int s = static_cast<int>(std::ceil(std::max(seconds, 0.0f) - 1e-3f));
    char text[16];
    std::snprintf(text, sizeof text, "%d:%02d", s / 60, s % 60);
    return text;
}

std::string lap(float seconds) {
    // Rounding to tenths before splitting lets a carry reach the minutes: 59.96 becomes 600 tenths
    // and prints as 1:00.0.
    const int tenths = static_cast<int>(std::lround(std::max(seconds, 0.0f) * 10.0f));
    char text[24];
    std::snprintf(text, sizeof text, "%d:%02d.%d", tenths / 600, tenths / 10 % 60, tenths % 10);
    return text;
}

std::string time_left(float limit, float elapsed) { return "TIME " + clock(limit - elapsed); }

std::string record(const mission_marker& marker, float value) {
    if (marker.records_time()) return lap(value);
    return marker.kind == "coin_rush" ? whole(value) + " COINS" : whole(value) + " m";
}

std::string reward(const mission_records::Payout& pay) {
    if (!pay.completed) return "NO REWARD";
    std::string text = "+" + whole(pay.money);
    if (pay.crystals > 0.0f) {
        text += "  +" + whole(pay.crystals) + (pay.crystals > 1.0f ? " CRYSTALS" : " CRYSTAL");
    }
    return text;
}

std::string list_row(const mission_marker& marker, const mission_records::Best& best) {
    std::string best_text = "-";
    if (marker.records_time() && best.has_time) best_text = record(marker, best.time);
    if (!marker.records_time() && best.has_score) best_text = record(marker, best.score);
    return marker.title + "   +" + whole(marker.reward_money) + "   BEST " + best_text;
}

}  // namespace game::mission_texts
