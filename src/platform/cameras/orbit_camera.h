#pragma once

#include <optional>

#include "platform/core/class_registry.h"
#include "platform/core/component.h"
#include "platform/core/handle.h"

namespace engine {

// Circles `target` at `distance`, turned by dragging a finger (or the mouse)
// that no control has taken. A drag across the screen's height turns by
// x_speed degrees sideways or y_speed degrees up and down, whatever the
// screen's resolution; dragging down raises the camera.
class OrbitCamera : public Component {
public:
    Handle<GameObject> target;
    float distance = 10.0f;      // [Units: m]
    float x_speed = 250.0f;      // [Units: degrees per screen height dragged]
    float y_speed = 120.0f;      // [Units: degrees per screen height dragged]
    float y_min_limit = -20.0f;  // [Units: degrees]
    float y_max_limit = 80.0f;   // [Units: degrees]

    // The orbit: yaw about world up, then pitch (positive looks down on the
    // target). Start from the camera's pose in the scene; code may set them.
    float x_angle = 0.0f;  // [Units: degrees]
    float y_angle = 0.0f;  // [Units: degrees]

    static void describe(ClassBuilder<OrbitCamera>& c);

    void awake();
    void late_update();

private:
    // Movement of the drag being followed since the last frame, in pixels.
    glm::vec2 take_drag();

    // The finger followed, and where it was last frame.
    std::optional<int> finger_;
    glm::vec2 last_{0.0f};
};

}  // namespace engine
