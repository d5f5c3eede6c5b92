#pragma once

#include <glm/vec3.hpp>

#include "platform/core/class_registry.h"
#include "platform/core/component.h"
#include "platform/core/handle.h"

namespace engine {

// Chases `target` from behind: the camera's yaw and height ease towards the
// target's yaw and (target height + height), then it sits `distance` behind
// the target at that yaw and looks at it. The easing is exponential in the
// world's frame time, so the path is the same at any frame rate and a paused
// game holds the camera. Without a target it does nothing.
//
// When the target changes, or something else moves the camera, the easing
// starts again from the camera's pose as it finds it (the side it looks from
// and its height), never from a stale state. The camera never goes lower
// than `min_clearance` above the target's origin, so it cannot dip under the
// road the target stands on.
class FollowCamera : public Component {
public:
    Handle<GameObject> target;
    float distance = 9.0f;          // behind the target, horizontally [Units: m]
    float height = 3.0f;            // above the target's origin [Units: m]
    float rotation_damping = 3.0f;  // [Units: 1/s] higher follows turns sooner
    float height_damping = 2.0f;    // [Units: 1/s]
    float min_clearance = 0.5f;     // [Limit: >= 0] [Units: m] above the target's origin

    static void describe(ClassBuilder<FollowCamera>& c);

    void late_update();

    // Jumps to the pose the camera is easing towards (after a respawn, a
    // scene start or a change of target).
    void snap();

    // The yaw and height being eased; taken from the camera's own pose the
    // first time it follows a target and whenever it was moved from outside.
    float current_yaw() const { return yaw_; }  // [Units: degrees]
    float current_height() const { return height_; }

private:
    void place();
    // Takes up the easing from where the camera stands now.
    void start_from_current_pose();

    bool following_ = false;
    const GameObject* followed_ = nullptr;  // identity only: compared, never read
    glm::vec3 placed_{0.0f};                // where place() last put the camera
    float yaw_ = 0.0f;
    float height_ = 0.0f;
};

}  // namespace engine
