#pragma once

#include <glm/vec3.hpp>
#include <vector>

#include "platform/core/handle.h"

namespace engine {

class World;
class TrafficDriver;
class TrafficLane;

// One world's traffic: the lanes and drivers that exist now and the vehicle
// in player status. A World service: get it with traffic(world). Lanes and
// drivers join and leave it themselves.
class TrafficSystem {
public:
    explicit TrafficSystem(World& world) : world_(world) {}

    void add(TrafficLane& lane) { lanes_.push_back(&lane); }
    void remove(TrafficLane& lane);
    void add(TrafficDriver& driver) { drivers_.push_back(&driver); }
    void remove(TrafficDriver& driver);
    const std::vector<TrafficLane*>& lanes() const { return lanes_; }
    const std::vector<TrafficDriver*>& drivers() const { return drivers_; }

    // The nearest point of any lane heading within about 60° of `heading`
    // (any heading when it is zero); null when there is no lane.
    struct LanePoint {
        TrafficLane* lane = nullptr;
        float along = 0.0f;  // [Units: m] from the lane's start
        float distance = 0.0f;
    };
    LanePoint nearest_lane(const glm::vec3& position, const glm::vec3& heading) const;

    // One vehicle at a time drives from the relay; putting another there
    // takes the first one out. Null takes it out.
    void set_player_vehicle(TrafficDriver* driver);
    TrafficDriver* player_vehicle() const { return player_vehicle_.get(); }

    // Seconds of wall-clock time the drivers and the spawner took since the
    // last reset: the vehicle AI's share of a frame, for benchmarks.
    struct Profile {
        double driving = 0.0;   // [Units: s]
        double spawning = 0.0;  // [Units: s]
    };
    Profile& profile() { return profile_; }

    // A traffic car, other than `except`, within `radius` of `point`.
    bool car_near(const glm::vec3& point, float radius,
                  const TrafficDriver* except = nullptr) const;

private:
    World& world_;
    std::vector<TrafficLane*> lanes_;
    std::vector<TrafficDriver*> drivers_;
    Handle<TrafficDriver> player_vehicle_;
    Profile profile_;
};

TrafficSystem& traffic(World& world);

}  // namespace engine
