/*
 * Turns a lane's waypoints into a world-space polyline with a running length per point, then
 * answers position queries against it. awake() must run first, since point_at(), direction_at()
 * and project() all read the two arrays it fills. Lengths are measured in the ground plane, so a
 * slope adds height to a point but no distance.
 */
#include "platform/traffic/traffic_lane.h"

#include <algorithm>
#include <glm/glm.hpp>
#include <limits>

#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/traffic/traffic_light.h"
#include "platform/traffic/traffic_system.h"

namespace engine {
namespace {

glm::vec2 flat(const glm::vec3& v) { return {v.x, v.z}; }

}  // namespace

void TrafficLane::describe(ClassBuilder<TrafficLane>& c) {
    c.field("points", &TrafficLane::points)
        .field("speed_limit", &TrafficLane::speed_limit)
        .field("next", &TrafficLane::next)
        .field("light", &TrafficLane::light)
        .field("light_group", &TrafficLane::light_group)
        .field("spawn", &TrafficLane::spawn)
        .field("junction", &TrafficLane::junction);
}

void TrafficLane::awake() {
    const glm::mat4 to_world = transform().local_to_world();
    path_.clear();
    along_.clear();
    path_.reserve(points.size());
    along_.reserve(points.size());
    for (const glm::vec3& p : points) {
        const glm::vec3 w = glm::vec3(to_world * glm::vec4(p, 1.0f));
        // Dropping points within 1 mm of the last kept one leaves no zero-length segment, which
        // direction_at() could not normalise.
        if (!path_.empty() && glm::length(flat(w - path_.back())) < 1e-3f) continue;
        along_.push_back(path_.empty() ? 0.0f
                                       : along_.back() + glm::length(flat(w - path_.back())));
        path_.push_back(w);
    }
    // A single point has no segment, so the lane is emptied and the queries fall back to the
    // object's transform.
    if (path_.size() < 2) {
        path_.clear();
        along_.clear();
    }
    if (!joined_) {
        traffic(world()).add(*this);
        joined_ = true;
    }
}

void TrafficLane::on_destroy() {
    if (joined_) traffic(world()).remove(*this);
    joined_ = false;
}

// Needs at least two path points, or the size minus 2 would wrap; callers check for an empty path
// first.
std::size_t TrafficLane::segment_at(float along) const {
    // The segment [i, i+1] holding `along`.
    const auto it = std::upper_bound(along_.begin(), along_.end(), along);
    // With lengths {0, 10, 25}, 10 gives segment 1, and 25 gives index 2, which the cap brings
    // back to segment 1.
    const std::size_t i = static_cast<std::size_t>(
        std::max<std::ptrdiff_t>(0, std::distance(along_.begin(), it) - 1));
    return std::min(i, path_.size() - 2);
}

glm::vec3 TrafficLane::point_at(float along) const {
    if (path_.empty()) return transform().position();
    along = std::clamp(along, 0.0f, length());
    const std::size_t i = segment_at(along);
    const float span = along_[i + 1] - along_[i];
    const float t = span > 0.0f ? (along - along_[i]) / span : 0.0f;
    return glm::mix(path_[i], path_[i + 1], t);
}

glm::vec3 TrafficLane::direction_at(float along) const {
    if (path_.empty()) return transform().forward();
    const std::size_t i = segment_at(std::clamp(along, 0.0f, length()));
    const glm::vec3 d = path_[i + 1] - path_[i];
    const glm::vec3 level(d.x, 0.0f, d.z);
    return glm::normalize(level);
}

float TrafficLane::project(const glm::vec3& position, float* off) const {
    if (path_.empty()) {
        if (off) *off = glm::length(flat(position - transform().position()));
        return 0.0f;
    }
    float best = std::numeric_limits<float>::max();
    float best_along = 0.0f;
    const glm::vec2 p = flat(position);
    for (std::size_t i = 0; i + 1 < path_.size(); ++i) {
        const glm::vec2 a = flat(path_[i]);
        const glm::vec2 ab = flat(path_[i + 1]) - a;
        const float span2 = glm::dot(ab, ab);
        // The clamp keeps the nearest point on the segment. From (0,0) to (10,0), a position at
        // (4,3) gives t = 0.4, so 4 m along and 3 m off.
        const float t = span2 > 0.0f ? std::clamp(glm::dot(p - a, ab) / span2, 0.0f, 1.0f) : 0.0f;
        const float d = glm::length(p - (a + ab * t));
        if (d < best) {
            best = d;
            best_along = along_[i] + t * (along_[i + 1] - along_[i]);
        }
    }
    if (off) *off = best;
    return best_along;
}

}  // namespace engine
