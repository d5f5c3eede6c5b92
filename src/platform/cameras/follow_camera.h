#pragma once

#include "platform/core/class_registry.h"
#include "platform/core/component.h"
#include "platform/core/handle.h"

namespace engine {

// Chases `target` from behind: the camera's yaw and height ease towards the
// target's yaw and (target height + height), then it sits `distance` behind
// the target at that yaw and looks at it. The easing is exponential in the
// world's frame time, so the path is the same at any frame rate and a paused
// game holds the camera. Without a target it does nothing.
class FollowCamera : public Component {
public:
    Handle<GameObject> target;
    float distance = 9.0f;          // behind the target, horizontally [Units: m]
    float height = 3.0f;            // above the target's origin [Units: m]
    float rotation_damping = 3.0f;  // [Units: 1/s] higher follows turns sooner
    float height_damping = 2.0f;    // [Units: 1/s]

    static void describe(ClassBuilder<FollowCamera>& c);

    void late_update();

    // Jumps to the pose the camera is easing towards (after a respawn, a
    // scene start or a change of target).
    void snap();

    // The yaw and height being eased; taken from the camera's own pose the
    // first time it follows.
    float current_yaw() const { return yaw_; }  // [Units: degrees]
    float current_height() const { return height_; }

private:
    void place();

    bool following_ = false;
    float yaw_ = 0.0f;
    float height_ = 0.0f;
};

}  // namespace engine
