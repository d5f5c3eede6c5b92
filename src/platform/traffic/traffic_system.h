#pragma once

#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <unordered_map>
#include <vector>

#include "platform/core/frame_phases.h"
#include "platform/core/handle.h"
#include "platform/nav/nav_mesh.h"

namespace engine {

class World;
class TrafficDriver;
class TrafficLane;

// One world's traffic: the lanes and drivers that exist now and the vehicle
// in player status. A World service: get it with traffic(world). Lanes and
// drivers join and leave it themselves.
class TrafficSystem {
public:
    // Joins the frame's before_fixed_update phase, where the drivers drive.
    explicit TrafficSystem(World& world);
    ~TrafficSystem();
    TrafficSystem(const TrafficSystem&) = delete;
    TrafficSystem& operator=(const TrafficSystem&) = delete;

    void add(TrafficLane& lane) {
        lanes_.push_back(&lane);
        crossings_read_ = false;  // its stretches over the crossings are worked out anew
    }
    void remove(TrafficLane& lane);
    void add(TrafficDriver& driver) { drivers_.push_back(&driver); }
    // A started driver drives every fixed step while it is enabled, the
    // drivers in the order they started.
    void start_driving(TrafficDriver& driver) { driving_.push_back(&driver); }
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

    // A traffic car, other than `except`, within `radius` of `point`.
    bool car_near(const glm::vec3& point, float radius,
                  const TrafficDriver* except = nullptr) const;

    // A traffic car whose footprint comes within `margin` of the level box
    // of `half_size` (across, along) at `centre` facing `rotation`: the
    // room a car put down there would need.
    bool car_in_area(const glm::vec3& centre, const glm::quat& rotation, const glm::vec2& half_size,
                     float margin) const;

    // Navigation areas (bit n: area n) pedestrians cross the streets on.
    int crossing_areas = 1 << 1;

    // Where a lane runs over a crossing, from `enter` to `leave` metres from
    // its start; `lower` and `upper` bound the crossing on the ground (x, z).
    struct CrossingSpan {
        float enter = 0.0f;  // [Units: m]
        float leave = 0.0f;  // [Units: m]
        glm::vec2 lower{0.0f};
        glm::vec2 upper{0.0f};
    };
    // In driving order; worked out for every lane on the first ask and kept
    // until the navigation mesh or the lanes change.
    const std::vector<CrossingSpan>& crossings_on(const TrafficLane& lane);
    // A pedestrian on `span` of `lane` near enough to the lane, or on its way
    // to it, or stepping onto the crossing towards it: a car must let it pass.
    bool crossing_busy(const TrafficLane& lane, const CrossingSpan& span);

private:
    std::vector<CrossingSpan> spans_over_crossings(const TrafficLane& lane) const;
    void drive_all();

    World& world_;
    std::vector<TrafficLane*> lanes_;
    std::vector<TrafficDriver*> drivers_;
    std::vector<TrafficDriver*> driving_;  // started, in start order
    FramePhases::TaskId drive_task_;
    Handle<TrafficDriver> player_vehicle_;
    std::uint32_t crossings_generation_ = 0;
    std::vector<NavSurfaceBox> crossings_;  // every crossing, for the lanes' spans
    bool crossings_read_ = false;
    std::unordered_map<const TrafficLane*, std::vector<CrossingSpan>> spans_;
    std::vector<CrowdMember> near_;  // crossing_busy's agents; storage kept
};

TrafficSystem& traffic(World& world);

}  // namespace engine
