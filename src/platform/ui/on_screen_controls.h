#pragma once

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>
#include <string>

#include "platform/core/class_registry.h"
#include "platform/core/component.h"

namespace engine {

// A thumb stick over the object's rect. A finger that goes down inside it (and
// that no control above has taken) drags the knob; the knob's offset from the
// rect's centre over `radius` feeds the two virtual axes, and they go back to
// 0 when the finger lifts. Driven by UISystem's pointer pass; one finger at a
// time, while other fingers work other controls.
class OnScreenJoystick : public Component {
public:
    std::string horizontal_axis = "Horizontal";  // +1 is right; empty feeds nothing
    std::string vertical_axis = "Vertical";      // +1 is up; empty feeds nothing
    float radius = 100.0f;   // [Units: canvas units] [Limit: > 0] knob travel to full deflection
    float dead_zone = 0.1f;  // [Limit: 0..0.9] fraction of the radius that reads as 0
    glm::vec4 color{1.0f, 1.0f, 1.0f, 0.4f};  // of the drawn ring and knob; alpha 0 hides them

    // Set by the pointer pass: what the stick feeds now (x right, y up, each
    // -1..1) and the knob's offset from the centre in canvas units (y down,
    // within the radius). Both 0 while no finger holds it.
    bool held = false;
    glm::vec2 value{0.0f};
    glm::vec2 knob{0.0f};

    static void describe(ClassBuilder<OnScreenJoystick>& c);

    // Says once if the radius or dead zone cannot work and what is used instead.
    void awake();
};

// The stick's deflection for a finger `offset` pixels from its centre (y down)
// when full travel is `radius` pixels along each axis: x right, y up, at most
// 1 long; 0 inside the dead zone and rising from its edge, so the smallest push
// past it already moves. 0 for a radius that is not above 0.
glm::vec2 joystick_deflection(glm::vec2 offset, glm::vec2 radius, float dead_zone);

// Holds the virtual button `button` (Input::set_button) while a finger that
// went down on the object's rect stays down, wherever it slides; a tap that
// goes down and up within one frame holds it for that frame. Several fingers
// may hold it; it lets go with the last.
class OnScreenButton : public Component {
public:
    std::string button = "Jump";
    glm::vec4 pressed_tint{0.75f, 0.75f, 0.75f, 1.0f};  // multiplies the object's image while held

    bool held = false;  // set by the pointer pass

    static void describe(ClassBuilder<OnScreenButton>& c);

    // Says once if it has no button name to hold.
    void awake();
};

}  // namespace engine
