#pragma once

#include <glm/vec3.hpp>

namespace engine {

class Collider;
class GameObject;
class Rigidbody;

// What on_collision_enter() receives about a touch that has just started,
// seen from the receiving object: the fields describe the other side.
struct Collision {
    Collider* collider = nullptr;       // the other collider
    Rigidbody* rigidbody = nullptr;     // the other collider's body; null when static
    GameObject* game_object = nullptr;  // the other collider's object
    // The other side's velocity minus this side's, both at `point` and both
    // as they were before the step that found the touch (before the solver
    // changed them). [Units: m/s]
    glm::vec3 relative_velocity{0.0f};
    float relative_speed = 0.0f;  // length of relative_velocity [Units: m/s]
    glm::vec3 point{0.0f};        // world position of the contact [Units: m]
};

}  // namespace engine
