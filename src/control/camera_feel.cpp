#include "control/camera_feel.h"

#include <algorithm>
#include <cmath>

#include "control/camera_views.h"
#include "platform/core/world.h"
#include "platform/render/camera.h"
#include "platform/vehicle/vehicle_controller.h"

namespace game {
namespace {

constexpr float kShakeFloor = 0.002f;  // [Units: m] below this the shake is over
constexpr float kShakeRate = 31.0f;    // [Units: rad/s] the swing's base frequency

}  // namespace

void camera_feel::describe(engine::ClassBuilder<camera_feel>& c) {
    c.field("car", &camera_feel::car)
        .field("wide_fov", &camera_feel::wide_fov)
        .field("full_fov_kmh", &camera_feel::full_fov_kmh)
        .field("fov_response", &camera_feel::fov_response)
        .field("shake_decay", &camera_feel::shake_decay)
        .field("max_shake", &camera_feel::max_shake)
        .field("shake_per_speed", &camera_feel::shake_per_speed);
}

void camera_feel::impact(float speed) {
    if (!std::isfinite(speed)) return;
    shake_ = std::max(shake_, std::min(speed * shake_per_speed, max_shake));
}

void camera_feel::update() {
    // The camera components place the camera after this; without them the
    // camera goes back to where it was before the shake.
    transform().set_position(transform().position() - offset_);
    offset_ = glm::vec3(0.0f);
}

void camera_feel::late_update() {
    const float dt = world().time().delta_time;
    engine::Camera* camera = get_component<engine::Camera>();
    const CamManager* views = get_component<CamManager>();
    const bool follow_view =
        views && views->enabled() && views->cameraChangeCount == CamManager::kFollowView;

    float kmh = 0.0f;
    if (const engine::GameObject* driven = car.get()) {
        if (const auto* board = driven->get_component<engine::DashboardInputs>()) kmh = board->KMH;
    }
    const float full = full_fov_kmh > 0.0f ? full_fov_kmh : 150.0f;
    const float wanted = follow_view ? wide_fov * std::clamp(kmh / full, 0.0f, 1.0f) : 0.0f;
    widening_ += (wanted - widening_) * std::clamp(fov_response * dt, 0.0f, 1.0f);
    // The views set the follow view's field of view every frame; this widens it.
    if (camera && follow_view) camera->field_of_view += widening_;

    if (shake_ < kShakeFloor || dt <= 0.0f) {
        if (shake_ < kShakeFloor) shake_ = 0.0f;
        return;
    }
    phase_ += kShakeRate * dt;
    offset_ = shake_ * (transform().right() * std::sin(phase_) +
                        transform().up() * 0.7f * std::sin(phase_ * 1.37f + 1.0f));
    transform().set_position(transform().position() + offset_);
    shake_ *= std::exp(-shake_decay * dt);
}

}  // namespace game
