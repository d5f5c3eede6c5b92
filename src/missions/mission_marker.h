#pragma once

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <string>
#include <vector>

#include "platform/core/class_registry.h"
#include "platform/core/component.h"

namespace game {

// A mission's start in the city and its definition: a glowing ring on the
// road (the object is tagged "mission_marker"); driving into it starts the
// mission, as does its row in the garage's list.
class mission_marker : public engine::Component {
public:
    static constexpr float kStartRadius = 4.5f;  // [Units: m] from the ring's centre, on the ground
    static constexpr float kRearmRadius = 9.0f;  // [Units: m] left behind before it starts again

    std::string id;            // names its saved keys: mission_<id>_done, ...
    std::string title;         // shown on the HUD and in the garage's list
    std::string kind;          // "race", "coin_rush", "delivery" or "clean_driving"
    float time_limit = 60.0f;  // [Units: s]
    float target = 0.0f;  // coins to collect, life the delivery may lose, metres to drive clean
    // Race rings in order, or the delivery's address (one point); world positions.
    std::vector<glm::vec3> points;
    float point_radius = 6.0f;  // [Units: m] a point is reached this close, on the ground
    glm::vec4 area{0.0f};       // x0, z0, x1, z1: the coin rush's district
    float reward_money = 0.0f;
    float crystals_first = 0.0f;   // paid with the first completion
    float crystals_record = 0.0f;  // paid when a later run beats the record
    float start_yaw = 0.0f;  // [Units: degrees] the car's heading when started from the garage

    // The record kept: a time to beat downwards (races, the delivery) or a
    // score to beat upwards (coins, clean metres).
    bool records_time() const { return kind == "race" || kind == "delivery"; }

    static void describe(engine::ClassBuilder<mission_marker>& c);
};

}  // namespace game
