#include "platform/cameras/follow_camera.h"

#include <algorithm>
#include <cmath>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/core/game_object.h"
#include "platform/core/world.h"

namespace engine {
namespace {

// The signed shortest turn from `from` to `to`, in (-180, 180].
float turn_between(float from, float to) {
    float d = std::fmod(to - from, 360.0f);
    if (d > 180.0f) d -= 360.0f;
    if (d <= -180.0f) d += 360.0f;
    return d;
}

// The share of the remaining gap closed in `dt`; exact for any step size, so
// n short frames move as far as one long one.
float ease(float damping, float dt) { return 1.0f - std::exp(-std::max(damping, 0.0f) * dt); }

}  // namespace

void FollowCamera::describe(ClassBuilder<FollowCamera>& c) {
    c.field("target", &FollowCamera::target)
        .field("distance", &FollowCamera::distance)
        .field("height", &FollowCamera::height)
        .field("rotation_damping", &FollowCamera::rotation_damping)
        .field("height_damping", &FollowCamera::height_damping)
        .field("min_clearance", &FollowCamera::min_clearance);
}

void FollowCamera::start_from_current_pose() {
    following_ = true;
    followed_ = target.get();
    const glm::vec3 at = transform().position();
    // The yaw place() would use to put the camera on this side of the target;
    // straight above it, the camera's own heading.
    const glm::vec3 to_target = target->transform().position() - at;
    yaw_ = glm::length(glm::vec2(to_target.x, to_target.z)) > 1e-3f
               ? glm::degrees(std::atan2(to_target.x, to_target.z))
               : transform().euler().y;
    yaw_ = std::fmod(yaw_ + 360.0f, 360.0f);
    height_ = at.y;
}

void FollowCamera::late_update() {
    if (!target) return;
    const Transform& goal = target->transform();
    const float wanted_yaw = goal.euler().y;
    const float wanted_height = goal.position().y + height;
    // Moved from outside (a screen change placed it) or a new target.
    const bool moved = glm::length(transform().position() - placed_) > 1e-3f;
    if (!following_ || followed_ != target.get() || moved) start_from_current_pose();
    const float dt = world().time().delta_time;
    yaw_ += turn_between(yaw_, wanted_yaw) * ease(rotation_damping, dt);
    yaw_ = std::fmod(yaw_ + 360.0f, 360.0f);
    height_ += (wanted_height - height_) * ease(height_damping, dt);
    place();
}

void FollowCamera::snap() {
    if (!target) return;
    following_ = true;
    followed_ = target.get();
    yaw_ = target->transform().euler().y;
    height_ = target->transform().position().y + height;
    place();
}

void FollowCamera::place() {
    const glm::vec3 aim = target->transform().position();
    const glm::quat heading = glm::angleAxis(glm::radians(yaw_), glm::vec3(0, 1, 0));
    glm::vec3 position = aim - heading * glm::vec3(0, 0, 1) * distance;
    height_ = std::max(height_, aim.y + std::max(min_clearance, 0.0f));
    position.y = height_;
    transform().set_position(position);
    transform().look_at(aim);
    placed_ = transform().position();
}

}  // namespace engine
