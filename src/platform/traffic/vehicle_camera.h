#pragma once

#include <glm/vec3.hpp>
#include <string>
#include <vector>

#include "platform/core/class_registry.h"
#include "platform/core/component.h"
#include "platform/core/handle.h"

namespace engine {

class Camera;

// The traffic system's vehicle camera: shows the vehicle in player status.
// View 0 is its own follow view (behind and above the car, easing after its
// turns); view k (1..N) sits at the car's child object named
// switch_views[k-1]. A view index out of range, or a view the car lacks,
// shows the follow view. The Camera on this object draws only while a
// vehicle is in player status.
class VehicleCamera : public Component {
public:
    std::vector<std::string> switch_views;  // child paths on the vehicle, e.g. "views/cockpit"
    int current_view = 0;
    float distance = 7.0f;        // [Units: m] behind the car
    float height = 2.5f;          // [Units: m] above its origin
    float follow_damping = 4.0f;  // [Units: 1/s]

    static void describe(ClassBuilder<VehicleCamera>& c);

    int view_count() const { return static_cast<int>(switch_views.size()); }

    void start();
    void late_update();

private:
    void show(bool on);

    bool placed_ = false;
};

}  // namespace engine
