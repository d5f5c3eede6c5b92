#include "vehicle/crash_feedback.h"

#include <algorithm>
#include <glm/glm.hpp>

#include "control/camera_feel.h"
#include "control/gamepad_controls.h"
#include "platform/core/world.h"
#include "platform/physics/collision.h"
#include "platform/physics/rigidbody.h"

namespace game {

void crash_feedback::describe(engine::ClassBuilder<crash_feedback>& c) {
    c.template_field("sparks", &crash_feedback::sparks)
        .field("camera", &crash_feedback::camera)
        .field("min_speed", &crash_feedback::min_speed);
}

void crash_feedback::on_collision_enter(const engine::Collision& hit) {
    if (!(hit.relative_speed > min_speed)) return;
    if (!sparks.empty()) world().instantiate(sparks, hit.point, transform().rotation());
    if (engine::GameObject* view = camera.get()) {
        if (auto* feel = view->get_component<camera_feel>()) feel->impact(hit.relative_speed);
    }
    // From a light knock at min_speed to full strength at three times it.
    const float strength = 0.3f + 0.7f * (hit.relative_speed - min_speed) / (2.0f * min_speed);
    haptic_pulse(world(), std::min(strength, 1.0f), kCrashVibration);
}

void breakaway_base::describe(engine::ClassBuilder<breakaway_base>& c) {
    c.field("kept_speed", &breakaway_base::kept_speed)
        .field("pole_mass", &breakaway_base::pole_mass);
}

void breakaway_base::on_collision_enter(const engine::Collision& hit) {
    engine::Rigidbody* car = hit.rigidbody;
    if (done_ || !car || car->game_object().get_component<breakaway_base>()) return;
    done_ = true;
    // The step that found the touch stopped the car on a pole that was still
    // fixed; give it back most of the speed it came in with. The relative
    // velocity is the car's own, the pole having stood still.
    push_ = hit.relative_velocity;
    car->set_velocity(push_ * std::clamp(kept_speed, 0.0f, 1.0f));
    pending_ = true;
}

void breakaway_base::fixed_update() {
    if (!pending_) return;
    // stolb_RB_Destroy has loosened the pole by now: make it light, and send
    // it along with the car, toppling, rather than struck again.
    engine::Rigidbody* pole = get_component<engine::Rigidbody>();
    if (!pole) return;
    pending_ = false;
    pole->mass = pole_mass;
    pole->set_velocity(push_ + glm::vec3(0.0f, 1.0f, 0.0f));
    pole->set_angular_velocity(glm::cross(glm::vec3(0.0f, 1.0f, 0.0f), push_) * 0.3f);
}

}  // namespace game
