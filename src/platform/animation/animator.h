#pragma once

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <map>
#include <string>
#include <string_view>

#include "platform/core/class_registry.h"
#include "platform/core/component.h"
#include "platform/core/handle.h"

namespace engine {

// Named bool parameters for game code, and one built-in motion: while the
// component is enabled it spins its object's first child about the child's
// vertical axis and bobs it up and down about the pose it had when the motion
// first ran. The child is the animated pivot so the object itself (and any
// collider on it) stays where the scene put it; an object without children
// moves itself. Disabling the component freezes the motion where it is.
class Animator : public Component {
public:
    float spin_speed = 90.0f;  // [Units: degrees/s] about the animated object's local up
    float bob_height = 0.0f;   // [Units: m] amplitude above and below the rest height
    float bob_speed = 1.0f;    // [Units: cycles/s]

    static void describe(ClassBuilder<Animator>& c);

    void set_bool(std::string_view name, bool value);
    // False for a parameter never set.
    bool get_bool(std::string_view name) const;

    void update();

private:
    std::map<std::string, bool, std::less<>> bools_;
    Handle<GameObject> moved_;
    glm::vec3 rest_position_{0.0f};
    glm::quat rest_rotation_{1.0f, 0.0f, 0.0f, 0.0f};
    float spin_angle_ = 0.0f;  // [Units: degrees] kept within [0, 360)
    float bob_phase_ = 0.0f;   // [Units: cycles] kept within [0, 1)
};

}  // namespace engine
