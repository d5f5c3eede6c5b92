#pragma once

#include <glm/vec3.hpp>

#include "platform/core/class_registry.h"
#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/handle.h"
#include "shared/update_order.h"

namespace game {

// A sense of speed on the main camera, added on top of whatever placed it:
// the follow view's field of view widens a little with the car's speed, and
// impacts shake the camera. Runs after the camera components and the views
// in each pass, and takes its last shake back out before they move the
// camera again, so nothing builds up.
class camera_feel : public engine::Component {
public:
    static constexpr int kUpdateOrder = update_order::kCameraFeel;

    engine::Handle<engine::GameObject> car;  // carries the DashboardInputs read for speed
    float wide_fov = 12.0f;         // [Units: degrees] added to the follow view at full_fov_kmh
    float full_fov_kmh = 150.0f;    // [Units: km/h] [Limit: > 0]
    float fov_response = 3.0f;      // [Units: 1/s] how quickly the widening follows the speed
    float shake_decay = 6.0f;       // [Units: 1/s] how quickly a shake dies away
    float max_shake = 0.35f;        // [Units: m] the strongest shake's swing
    float shake_per_speed = 0.02f;  // [Units: m per m/s] swing per unit of impact speed

    static void describe(engine::ClassBuilder<camera_feel>& c);

    // Starts a shake for an impact at `speed` [Units: m/s]; a stronger one
    // already running is kept.
    void impact(float speed);

    void update();
    void late_update();

    float shake() const { return shake_; }        // [Units: m] current swing
    float widening() const { return widening_; }  // [Units: degrees] current extra field of view

private:
    glm::vec3 offset_{0.0f};  // what the last late_update added to the position
    float shake_ = 0.0f;
    float widening_ = 0.0f;
    float phase_ = 0.0f;
};

}  // namespace game
