/*
 * Turns a character towards a requested move vector, clears the velocities of its non-kinematic
 * body, fits the visual model to the ground and passes the result to the animator. start() looks
 * up the components and records the model's rest position, so it must run before move() for the
 * model's offset to be right. Each move() turns first, then probes the ground, then advances the
 * hop, because the model's height and the animator's flags are computed from both.
 */
#include "platform/character/character_motor.h"

#include <algorithm>
#include <cmath>
#include <glm/glm.hpp>

#include "platform/animation/animator.h"
#include "platform/core/game_object.h"
#include "platform/core/world.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_queries.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"

namespace engine {
namespace {

constexpr float kHopLength = 0.6f;  // [Units: s]

}  // namespace

void CharacterMotor::describe(ClassBuilder<CharacterMotor>& c) {
    c.field("turn_speed", &CharacterMotor::turn_speed)
        .field("probe_above", &CharacterMotor::probe_above)
        .field("probe_below", &CharacterMotor::probe_below)
        .field("max_step", &CharacterMotor::max_step)
        .field("jump_height", &CharacterMotor::jump_height)
        .field("probe_spacing", &CharacterMotor::probe_spacing)
        .field("probe_period", &CharacterMotor::probe_period)
        .field("model", &CharacterMotor::model);
}

void CharacterMotor::start() {
    if (auto* animator = get_component<Animator>()) animator_ = animator->handle_as<Animator>();
    if (auto* body = get_component<Rigidbody>()) body_ = body->handle_as<Rigidbody>();
    if (model) model_rest_ = model->transform().local_position();
}

void CharacterMotor::move(const glm::vec3& vector, bool crouch, bool jump) {
    if (!active_and_enabled()) return;
    last_move_ = vector;
    last_crouch_ = crouch;
    last_jump_ = jump;
    ++move_count_;
    const float dt = world().time().delta_time;

    const glm::vec3 flat(vector.x, 0.0f, vector.z);
    const float along = glm::length(flat);
    // Too short a vector gives no usable direction, so the character keeps its facing.
    if (along > 0.01f) {
        // Yaw towards the vector at turn_speed, never past it.
        const glm::vec3 forward = transform().rotation() * glm::vec3(0, 0, 1);
        const float have = std::atan2(forward.x, forward.z);
        const float want = std::atan2(flat.x, flat.z);
        // Wraps the difference to half a turn either way, so the turn takes the shorter side: from
        // 170 to -170 degrees the raw -340 becomes +20.
        float delta = std::remainder(want - have, 6.28318531f);
        const float limit = glm::radians(turn_speed) * dt;
        delta = std::clamp(delta, -limit, limit);
        transform().set_rotation(glm::angleAxis(have + delta, glm::vec3(0, 1, 0)));
    }

    // The agent places the body: what a push gave it is dropped.
    if (Rigidbody* body = body_.get(); body && !body->is_kinematic) {
        if (glm::length(body->velocity()) > 0.0f) body->set_velocity(glm::vec3(0.0f));
        if (glm::length(body->angular_velocity()) > 0.0f)
            body->set_angular_velocity(glm::vec3(0.0f));
    }
    probe_ground();
    // Needs ground and no hop under way, so a held jump cannot restart one midway.
    if (jump && grounded_ && hop_time_ < 0.0f) hop_time_ = 0.0f;
    float hop = 0.0f;
    if (hop_time_ >= 0.0f) {
        hop_time_ += dt;
        const float u = hop_time_ / kHopLength;
        // A parabola that is zero at both ends and peaks halfway: with jump_height 0.4, u = 0.5
        // gives 0.4 m and u = 0.25 gives 0.3 m.
        hop = u < 1.0f ? 4.0f * jump_height * u * (1.0f - u) : 0.0f;
        if (u >= 1.0f) hop_time_ = -1.0f;
    }
    if (model) {
        const float lift =
            grounded_ ? std::clamp(ground_height_ - transform().position().y, -max_step, max_step)
                      : 0.0f;
        // Built from the rest position each time, so offsets do not add up over calls.
        model->transform().set_local_position(model_rest_ + glm::vec3(0.0f, lift + hop, 0.0f));
    }
    if (Animator* animator = animator_.get()) {
        animator->set_float("Forward", glm::length(vector));
        animator->set_bool("Crouch", crouch);
        // The hop raises only the model, so the ray can still hit ground during it; the hop time
        // has to be tested too.
        animator->set_bool("OnGround", grounded_ && hop_time_ < 0.0f);
        animator->set_bool("Jump", hop_time_ >= 0.0f);
    }
}

void CharacterMotor::probe_ground() {
    const glm::vec3 at = transform().position();
    const double now = world().time().time;
    const glm::vec2 moved(at.x - probed_at_.x, at.z - probed_at_.z);
    if (probed_ && glm::length(moved) < probe_spacing && now - probed_time_ < probe_period &&
        std::abs(at.y - probed_at_.y) < 0.05f) {
        return;
    }
    probed_ = true;
    probed_at_ = at;
    probed_time_ = now;
    const glm::vec3 origin = at + glm::vec3(0.0f, probe_above, 0.0f);
    // Starting above the origin lets the ray find ground higher than the object, such as a step
    // up.
    const auto hit = raycast(physics(world()), origin, {0, -1, 0}, probe_above + probe_below,
                             QueryFilter{}.ignore(body_.get()));
    grounded_ = hit.has_value();
    // A miss keeps the old height, which move() ignores while grounded_ is false.
    if (hit) ground_height_ = hit->point.y;
}

}  // namespace engine
