#pragma once

#include <glm/vec3.hpp>

#include "platform/core/class_registry.h"
#include "platform/core/component.h"
#include "platform/core/handle.h"

namespace engine {

struct Collision;
class TrafficLane;
class VehicleController;

// Drives the car it sits on through the lanes by writing the car's
// VehicleInput every physics step, before the car reads it:
// - steers by pure pursuit of a point `look_ahead` metres on along its path;
// - holds the lane's speed limit, slowing in time for the next lane's (the
//   turns through a junction are slower);
// - stops at the end of its lane while its light is red, or yellow when it
//   can still stop, while the exit of the junction has no room (taking
//   another way out that has, if there is one), and while a car from another
//   approach of the same light is still inside the junction;
// - keeps a gap to anything with a body in its path (cars, pedestrians, the
//   player's car) or on `obstacle_layers`, found by rays along the path;
// - waits short of a crossing on its path while a pedestrian is on it near
//   the lane, on the way to the lane, or stepping onto it (the crowd's
//   agents by the crossing, see TrafficSystem::crossing_busy);
// - picks the next lane at random when it enters a lane;
// - after a hard knock stops for `crash_pause`, then finds its lane again
//   and carries on; a car on its side or roof stays put.
// In player status it ignores all that and drives from the control hub's
// relay instead (see TrafficSystem::set_player_vehicle).
class TrafficDriver : public Component {
public:
    float look_ahead = 3.0f;       // [Units: m] [Limit: > 0] pursuit distance at a crawl
    float look_ahead_time = 0.5f;  // [Units: s] added per m/s of speed
    float deceleration = 3.0f;     // [Units: m/s²] [Limit: > 0] planned braking
    float gap = 4.0f;              // [Units: m] kept to what is ahead, bumper to bumper
    float crash_speed = 4.0f;      // [Units: m/s] a knock at least this hard is a crash
    float crash_pause = 3.0f;      // [Units: s] standing still after a crash
    float wheelbase = 2.6f;        // [Units: m] [Limit: > 0]
    // Left where its last driver got out: it holds its brakes and follows no
    // lane until it is despawned or taken again.
    bool parked = false;
    // Colliders on these layers (bit n: layer n) are in the way even without
    // a body, as anything with a body always is; the road and the buildings
    // stay out of it.
    int obstacle_layers = 0;

    static void describe(ClassBuilder<TrafficDriver>& c);

    void awake();
    void start();
    void on_collision_enter(const Collision& collision);
    void on_destroy();
    // One fixed step's driving, before any fixed_update() (so before the
    // vehicle controller reads the input it writes); the traffic system
    // runs it for every started driver.
    void drive();

    // Puts the driver on `lane`, `along` metres from its start.
    void place_on(TrafficLane& lane, float along);
    TrafficLane* lane() const { return lane_.get(); }
    TrafficLane* next_lane() const { return next_.get(); }
    float along() const { return along_; }
    bool player_status() const { return player_status_; }

    // What held the car back in the last step, for tests and the state dump.
    enum class Hold { none, light, junction_full, obstacle, crash, no_lane, crossing };
    Hold hold() const { return hold_; }
    float target_speed() const { return target_speed_; }  // [Units: m/s]

private:
    friend class TrafficSystem;

    void drive_lanes(VehicleController& car, float dt);
    void drive_from_relay(VehicleController& car);
    // Follows the car along its lanes; false when it is off them.
    bool advance();
    void find_lane();
    void choose_next();
    // Room for a whole car where the way through a junction comes out.
    bool exit_has_room(const TrafficLane& turn) const;
    // Another way on from `lane` with room at its exit, made the next; or `blocked`.
    TrafficLane* choose_free_way(const TrafficLane& lane, TrafficLane* blocked);
    // A car that came through another approach of `lane`'s light is still
    // on its way through the junction.
    bool junction_taken(const TrafficLane& lane) const;
    // [Units: m] bumper to the first crossing within `range` a pedestrian is
    // using, or kMaxRange.
    float busy_crossing_ahead(float range) const;
    // [Units: m] bumper to the nearest body in the path within `range`, or `range`.
    float clear_distance(const glm::vec3& toward, float range) const;
    glm::vec3 path_point(float ahead) const;

    Handle<VehicleController> vehicle_;
    Handle<TrafficLane> lane_;
    Handle<TrafficLane> next_;
    Handle<TrafficLane> came_from_;  // the lane before this one
    float along_ = 0.0f;
    float speed_ = 0.0f;  // [Units: m/s] forward, at the last step
    float crash_timer_ = 0.0f;
    bool crashed_ = false;
    bool player_status_ = false;
    bool joined_ = false;
    Hold hold_ = Hold::none;
    float target_speed_ = 0.0f;
};

}  // namespace engine
