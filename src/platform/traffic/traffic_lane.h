#pragma once

#include <glm/vec3.hpp>
#include <vector>

#include "platform/core/class_registry.h"
#include "platform/core/component.h"
#include "platform/core/handle.h"

namespace engine {

class TrafficLight;

// One lane of a street or one way through a junction: a polyline of
// waypoints driven from the first to the last, then on to one of `next`.
// The city generator writes them; the points are read once, at creation, in
// the lane object's frame, so lanes do not move.
class TrafficLane : public Component {
public:
    std::vector<glm::vec3> points;          // [Units: m] at least two, in driving order
    float speed_limit = 40.0f;              // [Units: km/h] [Limit: > 0]
    std::vector<Handle<TrafficLane>> next;  // where the lane may continue; none: a dead end
    Handle<TrafficLight> light;             // stops traffic at the last point; none: free
    int light_group = 0;                    // the light's group this lane belongs to
    bool spawn = true;                      // cars and pedestrians may appear along it
    bool junction = false;                  // a way through a junction: cars wait before it

    static void describe(ClassBuilder<TrafficLane>& c);

    void awake();
    void on_destroy();

    // The world-space polyline and its length (0 with fewer than two points).
    const std::vector<glm::vec3>& path() const { return path_; }
    float length() const { return along_.empty() ? 0.0f : along_.back(); }
    // [Units: m] `along` from the start, clamped to the lane.
    glm::vec3 point_at(float along) const;
    // Unit direction of travel at `along`.
    glm::vec3 direction_at(float along) const;
    // The distance along the lane of the point nearest `position`, and how
    // far it is from it (in the ground plane).
    float project(const glm::vec3& position, float* off = nullptr) const;

private:
    std::size_t segment_at(float along) const;

    std::vector<glm::vec3> path_;
    std::vector<float> along_;  // cumulative length at each point
    bool joined_ = false;
};

}  // namespace engine
