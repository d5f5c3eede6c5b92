#include "platform/animation/animator.h"

#include <cmath>
#include <glm/gtc/constants.hpp>

#include "platform/core/game_object.h"
#include "platform/core/world.h"

namespace engine {
namespace {

// Into [0, period).
float wrap(float value, float period) {
    const float wrapped = std::fmod(value, period);
    return wrapped < 0.0f ? wrapped + period : wrapped;
}

}  // namespace

void Animator::describe(ClassBuilder<Animator>& c) {
    c.field("spin_speed", &Animator::spin_speed)
        .field("bob_height", &Animator::bob_height)
        .field("bob_speed", &Animator::bob_speed);
}

void Animator::set_bool(std::string_view name, bool value) {
    const auto found = bools_.find(name);
    if (found != bools_.end()) {
        found->second = value;
    } else {
        bools_.emplace(std::string(name), value);
    }
}

bool Animator::get_bool(std::string_view name) const {
    const auto found = bools_.find(name);
    return found != bools_.end() && found->second;
}

void Animator::update() {
    // The rest pose is taken when the motion first runs rather than at
    // creation: children added by code after the component still count.
    if (!moved_) {
        const auto& children = transform().children();
        GameObject& target = children.empty() ? game_object() : children.front()->game_object();
        moved_ = target.handle();
        rest_position_ = target.transform().local_position();
        rest_rotation_ = target.transform().local_rotation();
    }
    // Both phases stay wrapped, so a pickup that spins for hours keeps its precision.
    const float dt = world().time().delta_time;
    spin_angle_ = wrap(spin_angle_ + spin_speed * dt, 360.0f);
    bob_phase_ = wrap(bob_phase_ + bob_speed * dt, 1.0f);
    const float lift = bob_height * std::sin(bob_phase_ * glm::two_pi<float>());

    Transform& t = moved_->transform();
    t.set_local_position(rest_position_ + glm::vec3(0.0f, lift, 0.0f));
    t.set_local_rotation(rest_rotation_ *
                         glm::angleAxis(glm::radians(spin_angle_), glm::vec3(0.0f, 1.0f, 0.0f)));
}

}  // namespace engine
