#pragma once

#include <cstdint>
#include <glm/vec3.hpp>

#include "platform/core/class_registry.h"
#include "platform/core/component.h"

namespace engine {

// Walks its object over the navigation mesh as a DetourCrowd agent: plans a
// path to its destination, steers round other agents and reports the
// velocity it wants. Joins the crowd at its object's position before its
// first frame (an object off the mesh stays out and logs once).
//
// A destination request is planned by the crowd's sliced path search in the
// following frames: path_pending() is true from the request until the path
// is found or fails. The crowd steps once a frame, in the first agent's
// late_update(); the new position is written to the transform there when
// update_position is on (and the heading when update_rotation is on).
//
// While stopped the agent keeps still and wants no velocity; a destination
// set meanwhile is kept and planned once it is released.
//
// A far destination is walked in legs of a bounded number of polygons, each
// planned before the last one ends (see kLegPolygons), so no path the crowd
// plans can outgrow its fixed corridor.
class NavAgent : public Component {
public:
    float speed = 3.5f;              // [Limit: >= 0] [Units: m/s]
    float acceleration = 8.0f;       // [Limit: > 0] [Units: m/s^2]
    float stopping_distance = 0.0f;  // [Limit: >= 0] [Units: m]
    float radius = 0.3f;             // [Limit: 0..1] [Units: m]
    float height = 1.8f;             // [Limit: > 0] [Units: m]
    bool update_position = true;
    bool update_rotation = true;

    static void describe(ClassBuilder<NavAgent>& c);

    ~NavAgent() override;
    void start();
    void late_update();
    void on_destroy();

    // False when the target is off the mesh or the agent is not on it.
    bool set_destination(const glm::vec3& target);
    // Calls of set_destination so far, accepted or not.
    long destination_requests() const { return requests_; }
    const glm::vec3& destination() const { return destination_; }
    bool path_pending() const;
    bool has_path() const;
    bool is_stopped() const { return stopped_; }
    void set_is_stopped(bool stopped);
    void set_speed(float value);
    // Steering's wish including avoidance [Units: m/s]; zero while stopped.
    glm::vec3 desired_velocity() const;
    glm::vec3 velocity() const;
    // Along the path's corners to the destination; 0 without a path [Units: m].
    float remaining_distance() const;
    bool on_mesh() const { return index_ >= 0; }
    int crowd_index() const { return index_; }

private:
    bool join();
    void leave();
    bool current() const;
    void apply_params();
    void request(const glm::vec3& target);

    int index_ = -1;
    std::uint32_t generation_ = 0;
    bool stopped_ = false;
    bool deferred_ = false;   // a destination set while stopped, to plan on release
    bool more_legs_ = false;  // the crowd walks a leg; the route goes on past its end
    bool warned_ = false;
    long requests_ = 0;
    glm::vec3 destination_{0.0f};
};

}  // namespace engine
