/*
 * Registers the marker's data members with the class builder under their own names, so that a
 * mission is defined by data. The two radii are compile-time constants, the same for every marker,
 * and are not registered.
 */
#include "missions/mission_marker.h"

namespace game {

void mission_marker::describe(engine::ClassBuilder<mission_marker>& c) {
    c.field("id", &mission_marker::id)
        .field("title", &mission_marker::title)
        .field("kind", &mission_marker::kind)
        .field("time_limit", &mission_marker::time_limit)
        .field("target", &mission_marker::target)
        .field("points", &mission_marker::points)
        .field("point_radius", &mission_marker::point_radius)
        .field("area", &mission_marker::area)
        .field("reward_money", &mission_marker::reward_money)
        .field("crystals_first", &mission_marker::crystals_first)
        .field("crystals_record", &mission_marker::crystals_record)
        .field("start_yaw", &mission_marker::start_yaw);
}

}  // namespace game
