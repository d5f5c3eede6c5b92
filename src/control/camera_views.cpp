/*
 * Switches the main camera between its views and places it for the cockpit view. CamManager looks
 * up the camera components once in start(); its update() then hands them their targets and enables
 * them according to cameraChangeCount, the one value the view button changes. The cockpit follower
 * uses the target written there when its late_update() moves the camera. A separate component
 * keeps the camera's per-layer cull distances up to date.
 */
#include "control/camera_views.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/audio_source.h"
#include "platform/core/world.h"
#include "shared/ad_request.h"

namespace game {

// ---- cabina_camera -----------------------------------------------------------

void cabina_camera::describe(engine::ClassBuilder<cabina_camera>& c) {
    c.field("target", &cabina_camera::target)
        .field("distance", &cabina_camera::distance)
        .field("rotationDamping", &cabina_camera::rotationDamping);
}

// Wraps the difference into 0 to 360 first, then takes the upper half as a negative turn. From 350
// to 10 the raw -340 becomes 20; from 10 to 350 it is 340, so -20. Exactly 180 stays positive.
float cabina_camera::yaw_step(float wanted, float current) {
    float d = wanted - current;
    d = std::clamp(d - std::floor(d / 360.0f) * 360.0f, 0.0f, 360.0f);
    return d > 180.0f ? d - 360.0f : d;
}

void cabina_camera::late_update() {
    if (!target) return;
    const engine::Transform& goal = target->transform();
    engine::Transform& self = transform();
    const float current = self.euler().y;
    // The clamp stops the yaw from overshooting on long frames: at the default damping of 50, a
    // 0.01 s frame covers half the difference, and 0.02 s or more covers all of it.
    const float t = std::clamp(rotationDamping * world().time().delta_time, 0.0f, 1.0f);
    const float yaw = current + yaw_step(goal.euler().y, current) * t;
    // Only the yaw enters the offset, so the target's pitch and roll don't move the camera, and it
    // stays level with the target.
    const glm::vec3 behind = engine::quat_from_euler({0.0f, yaw, 0.0f}) * glm::vec3(0, 0, 1);
    self.set_position(goal.position() - behind * distance);
    self.look_at(goal.position());
}

// ---- CamManager ---------------------------------------------------------------

void CamManager::describe(engine::ClassBuilder<CamManager>& c) {
    c.field("cameraScript", &CamManager::cameraScript)
        .field("orbitScript", &CamManager::orbitScript)
        .field("cabina_camera", &CamManager::cabina_camera)
        .field("camera_view", &CamManager::camera_view)
        .field("target", &CamManager::target)
        .field("targetcabina", &CamManager::targetcabina)
        .field("dist", &CamManager::dist)
        .field("cameraChangeCount", &CamManager::cameraChangeCount)
        .field("click", &CamManager::click)
        .operation("button_change_view", &CamManager::button_change_view);
}

void CamManager::start() {
    // A missing component gives an empty handle, which update() skips. Handles set by the scene
    // are overwritten here.
    auto found = []<class T>(T* component) {
        return component ? component->template handle_as<T>() : engine::Handle<T>();
    };
    cameraScript = found(get_component<engine::FollowCamera>());
    orbitScript = found(get_component<engine::OrbitCamera>());
    cabina_camera = found(get_component<game::cabina_camera>());
    camera_view = found(get_component<engine::Camera>());
}

void CamManager::update() {
    if (cameraScript && target) {
        cameraScript->target = target;
        cameraScript->distance = kFollowDistance;
        cameraScript->height = kFollowHeight;
    }
    if (orbitScript && target) {
        orbitScript->target = target;
        orbitScript->distance = dist;
    }
    // Unlike the targets above, this is passed on even when empty; the cockpit follower then stays
    // where it is.
    if (cabina_camera) cabina_camera->target = targetcabina;

    // Views 0 and 1 are the two the control cycles; 2 (a scene setting only)
    // turns the follow and orbit cameras off; others change nothing.
    auto enable = [](auto& handle, bool on) {
        if (handle) handle->set_enabled(on);
    };
    auto field_of_view = [this](float degrees) {
        if (camera_view) camera_view->field_of_view = degrees;
    };
    switch (cameraChangeCount) {
        case kFollowView:
            enable(cameraScript, true);
            enable(orbitScript, false);
            enable(cabina_camera, false);
            // Written anew each frame, which also wipes the widening camera_feel added in the last
            // one; otherwise that would pile up.
            field_of_view(kFollowFieldOfView);
            break;
        case kCockpitView:
            enable(cameraScript, false);
            enable(orbitScript, false);
            enable(cabina_camera, true);
            field_of_view(kCockpitFieldOfView);
            break;
        // The cockpit follower and the field of view keep whatever the previous view left.
        case 2:
            enable(cameraScript, false);
            enable(orbitScript, false);
            break;
        default:
            break;
    }
}

void CamManager::button_change_view() {
    if (auto* source = get_component<engine::AudioSource>()) {
        source->clip = click;
        source->play();
    }
    ad_request::ask_chance();
    // 0 goes to 1 and 1 back to 0; the cameras themselves change in the next update().
    cameraChangeCount = cameraChangeCount + 1 == 2 ? 0 : cameraChangeCount + 1;
}

// ---- Layer_Distance --------------------------------------------

void Layer_Distance::describe(engine::ClassBuilder<Layer_Distance>& c) {
    c.field("distances", &Layer_Distance::distances);
}

// Runs from start() and every update(), so distances changed during play reach the camera too.
void Layer_Distance::apply() {
    if (auto* camera = get_component<engine::Camera>()) {
        camera->layer_cull_distances = distances;
    }
}

}  // namespace game
