#pragma once

#include <glm/vec2.hpp>

#include "platform/core/class_registry.h"
#include "platform/core/component.h"
#include "platform/core/handle.h"

namespace engine {
class Input;
class World;
}  // namespace engine

namespace game {

// An on-screen steering wheel over its object's rect: a finger that goes down
// on it (and that no control above took) turns it by dragging around its
// centre; let go, it springs back to straight. `knob` rides its rim to show
// the turn. The driving scheme calls track() once a frame after the UI.
class SteeringWheel : public engine::Component {
public:
    float max_angle = 135.0f;     // [Units: deg] [Limit: > 0] full lock either way
    float return_speed = 540.0f;  // [Units: deg/s] back to straight once let go
    float rim = 100.0f;           // [Units: canvas units] the knob's distance from the centre
    float knob_size = 60.0f;      // [Units: canvas units]
    engine::Handle<engine::GameObject> knob;

    // Set by track(): the turn, + clockwise (right), and whether a finger holds it.
    float angle = 0.0f;  // [Units: deg]
    bool held = false;

    static void describe(engine::ClassBuilder<SteeringWheel>& c);

    void awake();
    void track(engine::Input& input, float dt);
    // -1..1 of full lock.
    float steer() const { return max_angle > 0.0f ? angle / max_angle : 0.0f; }

private:
    void show_knob();

    int finger_ = 0;
    glm::vec2 centre_{0.0f};        // [Units: px] where the wheel was when the finger took it
    float pixels_per_unit_ = 1.0f;  // its canvas's scale then
    float finger_angle_ = 0.0f;     // [Units: deg] the finger's bearing from the centre last frame
};

// The change from bearing `from` to `to` (degrees), the short way round.
float bearing_change(float from, float to);

}  // namespace game
