/*
 * Answers questions across all lanes and drivers, and tracks which driver the player has taken.
 * The population and the relay are reached through function pointers set from outside; until they
 * are set, the lookups return nothing. Lanes and drivers are held as raw pointers, so each must be
 * removed before it is destroyed.
 */
#include "platform/traffic/traffic_system.h"

#include <algorithm>
#include <glm/glm.hpp>
#include <limits>

#include "platform/core/game_object.h"
#include "platform/core/world.h"
#include "platform/traffic/population.h"
#include "platform/traffic/traffic_driver.h"
#include "platform/traffic/traffic_lane.h"

namespace engine {
namespace {

PopulationLookup population_lookup = nullptr;
RelayLookup relay_lookup = nullptr;

constexpr float kSameWay = 0.5f;  // cos of the widest heading difference of a lane match

}  // namespace

void set_population_lookup(PopulationLookup lookup) { population_lookup = lookup; }
void set_relay_lookup(RelayLookup lookup) { relay_lookup = lookup; }
Population* current_population() { return population_lookup ? population_lookup() : nullptr; }
std::optional<DriverRelay> current_relay() { return relay_lookup ? relay_lookup() : std::nullopt; }

void TrafficSystem::remove(TrafficLane& lane) { std::erase(lanes_, &lane); }

void TrafficSystem::remove(TrafficDriver& driver) { std::erase(drivers_, &driver); }

TrafficSystem::LanePoint TrafficSystem::nearest_lane(const glm::vec3& position,
                                                     const glm::vec3& heading) const {
    LanePoint best;
    best.distance = std::numeric_limits<float>::max();
    const glm::vec3 flat(heading.x, 0.0f, heading.z);
    const float flat_length = glm::length(flat);
    for (TrafficLane* lane : lanes_) {
        if (lane->length() <= 0.0f) continue;
        float off = 0.0f;
        const float along = lane->project(position, &off);
        // The cheap distance test goes first; the heading is compared only for a lane that would
        // become the best.
        if (off >= best.distance) continue;
        // Lanes more than 60 degrees off the heading are passed over, so an oncoming lane loses
        // even when it is closer. A heading with no level part turns this test off.
        if (flat_length > 1e-3f &&
            glm::dot(lane->direction_at(along), flat / flat_length) < kSameWay) {
            continue;
        }
        best = LanePoint{lane, along, off};
    }
    // Without a match the distance is 0 too, so callers must test the lane, not the distance.
    if (!best.lane) best.distance = 0.0f;
    return best;
}

void TrafficSystem::set_player_vehicle(TrafficDriver* driver) {
    // The old driver is released before the new one is marked, so passing the same driver again
    // leaves it in player status.
    if (TrafficDriver* old = player_vehicle_.get()) old->player_status_ = false;
    player_vehicle_ = driver ? driver->handle_as<TrafficDriver>() : Handle<TrafficDriver>();
    if (driver) driver->player_status_ = true;
}

bool TrafficSystem::car_near(const glm::vec3& point, float radius,
                             const TrafficDriver* except) const {
    const float r2 = radius * radius;
    return std::any_of(drivers_.begin(), drivers_.end(), [&](const TrafficDriver* d) {
        if (d == except) return false;
        const glm::vec3 p = d->transform().position();
        const glm::vec3 delta = p - point;
        return glm::dot(delta, delta) < r2;
    });
}

TrafficSystem& traffic(World& world) { return world.service<TrafficSystem>(); }

}  // namespace engine
