/*
 * Turns a marker's kind string and numbers into the rule object a running mission is stepped
 * through, owned by the caller. A race or delivery without points gives null, just as an unknown
 * kind does.
 */
#include "missions/mission_kind.h"

#include "missions/checkpoint_race.h"
#include "missions/clean_driving.h"
#include "missions/coin_rush.h"
#include "missions/delivery.h"
#include "missions/mission_marker.h"

namespace game {

std::unique_ptr<MissionKind> make_mission_kind(const mission_marker& m) {
    if (m.kind == "race" && !m.points.empty()) {
        return std::make_unique<CheckpointRace>(m.points, m.point_radius, m.time_limit);
    }
    if (m.kind == "coin_rush") {
        // The float target is cut to whole coins: 12.9 asks for 12.
        return std::make_unique<CoinRush>(static_cast<int>(m.target), m.time_limit);
    }
    if (m.kind == "delivery" && !m.points.empty()) {
        return std::make_unique<Delivery>(m.points.front(), m.point_radius, m.time_limit, m.target);
    }
    if (m.kind == "clean_driving") return std::make_unique<CleanDriving>(m.time_limit, m.target);
    return nullptr;
}

}  // namespace game
