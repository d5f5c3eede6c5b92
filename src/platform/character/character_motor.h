#pragma once

#include <glm/vec3.hpp>

#include "platform/core/class_registry.h"
#include "platform/core/component.h"
#include "platform/core/handle.h"

namespace engine {

class Animator;
class Rigidbody;

// Moves a humanoid from a desired move vector, once a frame: turns the body
// towards the vector's horizontal direction, drives the animator's walk by
// its length ("Forward", m/s; "Crouch", "OnGround", "Jump" bools) and keeps
// the feet on the ground: a ray down from the hips against the physics world
// (the object's own body ignored) lifts or lowers `model` onto what it hits.
// The ray is cast again once the body has moved `probe_spacing` across, or
// after `probe_period`, not every frame.
// What moves the object itself is someone else's (a navigation agent).
// Disabled, it ignores move().
class CharacterMotor : public Component {
public:
    float turn_speed = 540.0f;   // [Limit: >= 0] [Units: degrees/s]
    float probe_above = 0.5f;    // ray start above the object's origin [Units: m]
    float probe_below = 0.6f;    // ray reach below the origin [Units: m]
    float max_step = 0.35f;      // largest lift or drop of the model [Units: m]
    float jump_height = 0.4f;    // [Units: m]
    float probe_spacing = 0.2f;  // [Limit: >= 0] [Units: m]
    float probe_period = 0.5f;   // [Limit: >= 0] [Units: s]
    Handle<GameObject> model;    // the visual root the feet belong to

    static void describe(ClassBuilder<CharacterMotor>& c);

    void start();
    void move(const glm::vec3& vector, bool crouch, bool jump);

    bool grounded() const { return grounded_; }
    float ground_height() const { return ground_height_; }
    // What the last move() received, and how many calls there were.
    const glm::vec3& last_move() const { return last_move_; }
    bool last_crouch() const { return last_crouch_; }
    bool last_jump() const { return last_jump_; }
    long move_count() const { return move_count_; }

private:
    void probe_ground();

    Handle<Animator> animator_;
    Handle<Rigidbody> body_;
    glm::vec3 model_rest_{0.0f};
    bool grounded_ = false;
    bool probed_ = false;
    float ground_height_ = 0.0f;
    glm::vec3 probed_at_{0.0f};
    double probed_time_ = 0.0;
    float hop_time_ = -1.0f;  // seconds into a jump, or < 0
    glm::vec3 last_move_{0.0f};
    bool last_crouch_ = false;
    bool last_jump_ = false;
    long move_count_ = 0;
};

}  // namespace engine
