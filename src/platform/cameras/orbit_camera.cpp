#include "platform/cameras/orbit_camera.h"

#include <algorithm>
#include <cmath>
#include <glm/glm.hpp>

#include "platform/core/game_object.h"
#include "platform/core/world.h"
#include "platform/input/input.h"

namespace engine {

void OrbitCamera::describe(ClassBuilder<OrbitCamera>& c) {
    c.field("target", &OrbitCamera::target)
        .field("distance", &OrbitCamera::distance)
        .field("x_speed", &OrbitCamera::x_speed)
        .field("y_speed", &OrbitCamera::y_speed)
        .field("y_min_limit", &OrbitCamera::y_min_limit)
        .field("y_max_limit", &OrbitCamera::y_max_limit);
}

void OrbitCamera::awake() {
    const glm::vec3 euler = transform().euler();
    x_angle = euler.y;
    // Euler angles come in [0, 360); pitch reads better about zero.
    y_angle = euler.x > 180.0f ? euler.x - 360.0f : euler.x;
}

glm::vec2 OrbitCamera::take_drag() {
    std::vector<Pointer>& pointers = world().input().pointers();
    Pointer* followed = nullptr;
    if (finger_) {
        for (Pointer& p : pointers) {
            if (p.id == *finger_ && p.owner == this) followed = &p;
        }
    }
    if (!followed) {
        finger_.reset();
        for (Pointer& p : pointers) {
            if (p.owner || p.released) continue;
            // Taken, so a control under the finger does not also react to it.
            p.owner = this;
            finger_ = p.id;
            // A finger that went down this frame has already moved from where
            // it touched; one found mid-drag (the camera just woke) starts here.
            last_ = p.pressed ? p.start : p.position;
            followed = &p;
            break;
        }
    }
    if (!followed) return glm::vec2(0.0f);
    const glm::vec2 moved = followed->position - last_;
    last_ = followed->position;
    if (followed->released) finger_.reset();
    return moved;
}

void OrbitCamera::late_update() {
    if (!target) return;
    const glm::vec2 moved = take_drag();
    const float screen_height = static_cast<float>(std::max(world().screen().height, 1));
    x_angle = std::fmod(x_angle + moved.x / screen_height * x_speed, 360.0f);
    if (x_angle < 0.0f) x_angle += 360.0f;
    const float low = std::min(y_min_limit, y_max_limit);
    const float high = std::max(y_min_limit, y_max_limit);
    y_angle = std::clamp(y_angle + moved.y / screen_height * y_speed, low, high);

    const glm::vec3 aim = target->transform().position();
    const glm::quat orbit = quat_from_euler({y_angle, x_angle, 0.0f});
    transform().set_position(aim + orbit * glm::vec3(0, 0, -distance));
    transform().set_rotation(orbit);
}

}  // namespace engine
