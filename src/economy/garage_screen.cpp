/*
 * Switches between the garage and the drive. start(), open() and close() make the changes needed
 * once, such as camera place, layer mask, damping, day light and overlay. update() then holds what
 * follows from the garage flag: which UI shows and, in the garage, running time, a car without
 * driver input and a camera on the showroom target. Outside the garage update() does not undo
 * those holds, so close() gives back the controls and the camera target itself.
 */
#include "economy/garage_screen.h"

#include "control/camera_views.h"
#include "platform/cameras/follow_camera.h"
#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/vehicle/vehicle_controller.h"

namespace game {

using garage_widgets::set_active;

namespace {

constexpr glm::vec3 kGarageCameraPosition{630.0f, -21.0f, -756.0f};
constexpr glm::vec3 kDriveCameraPosition{610.0f, 20.0f, -851.0f};
constexpr float kGarageDamping = 1.0f;
constexpr float kDriveDamping = 3.0f;

}  // namespace

GarageScreen::GarageScreen(const engine::Component& host, const Scene& scene,
                           const garage_widgets::ButtonClick& click)
    : host_(host), scene_(scene), click_(click) {}

engine::VehicleController* GarageScreen::vehicle() const {
    return scene_.car ? scene_.car->get_component<engine::VehicleController>() : nullptr;
}

CamManager* GarageScreen::cam_manager() const {
    return scene_.camera ? scene_.camera->get_component<CamManager>() : nullptr;
}

engine::FollowCamera* GarageScreen::follow_camera() const {
    // The follow camera named by the manager comes first; the one on the camera object serves when
    // there is no manager or it names none.
    if (CamManager* manager = cam_manager(); manager && manager->cameraScript) {
        return manager->cameraScript.get();
    }
    return scene_.camera ? scene_.camera->get_component<engine::FollowCamera>() : nullptr;
}

void GarageScreen::show_blackout() {
    // An empty template name means no overlay, and the screen changes without one.
    if (!scene_.blackout.empty()) {
        host_.world().instantiate(scene_.blackout, glm::vec3(0.0f), glm::quat(1, 0, 0, 0));
    }
}

void GarageScreen::set_camera_mask(int mask) {
    if (scene_.camera) scene_.camera->culling_mask = mask;
}

void GarageScreen::set_follow_damping(float damping) {
    if (engine::FollowCamera* follow = follow_camera()) follow->rotation_damping = damping;
}

void GarageScreen::start() {
    scene_.garage = true;
    set_camera_mask(kGarageLayers);
    set_active(scene_.day_light, true);
    set_follow_damping(kGarageDamping);
    // Off only until the first update(), which turns it on while the garage flag is set.
    set_active(scene_.garage_light, false);
    scene_.pause_game = false;
    show_blackout();
    if (scene_.camera) scene_.camera->transform().set_local_position(kGarageCameraPosition);
}

bool GarageScreen::update() {
    if (!scene_.garage) {
        set_active(scene_.ui_garage, false);
        set_active(scene_.ui_game, true);
        set_active(scene_.garage_light, false);
        // The caller stops its garage work on false, so price rows and panels are left alone
        // during the drive.
        return false;
    }
    set_active(scene_.garage_light, true);
    set_active(scene_.ui_garage, true);
    set_active(scene_.ui_game, false);
    // A pause lasts only outside the garage.
    scene_.pause_game = false;
    // Written on every garage update, so entering from a paused drive starts time again without a
    // separate resume.
    host_.world().time().time_scale = 1.0f;
    // Repeated on each update, so a view or target changed meanwhile returns to the showroom.
    if (CamManager* manager = cam_manager()) {
        manager->cameraChangeCount = CamManager::kFollowView;
        manager->set_enabled(true);
        manager->target = scene_.showroom_target;
    }
    if (engine::VehicleController* car = vehicle()) {
        car->control = false;
        car->use_on_screen_controls = false;
    }
    set_active(scene_.mobile_control, false);
    return true;
}

void GarageScreen::open() {
    click_.play();
    // Setting the flag is enough for the UI, the car's controls and the garage light; the next
    // update() brings them in line.
    scene_.garage = true;
    if (scene_.camera) scene_.camera->transform().set_local_position(kGarageCameraPosition);
    show_blackout();
    set_camera_mask(kGarageLayers);
    set_follow_damping(kGarageDamping);
    set_active(scene_.day_light, true);
}

void GarageScreen::close() {
    click_.play();
    show_blackout();
    if (scene_.camera) scene_.camera->transform().set_local_position(kDriveCameraPosition);
    if (engine::VehicleController* car = vehicle()) {
        // update() switched these off in the garage and has no branch that switches them on again,
        // so without this the car would stay undrivable.
        car->control = true;
        car->use_on_screen_controls = true;
    }
    if (CamManager* manager = cam_manager()) {
        manager->set_enabled(true);
        manager->target = scene_.car;
    }
    scene_.garage = false;
    set_active(scene_.mobile_control, true);
    set_camera_mask(kDriveLayers);
    set_active(scene_.day_light, false);
    set_follow_damping(kDriveDamping);
}

void GarageScreen::toggle_pause() {
    // The scale is chosen from the flag before it flips: a running game has pause_game false, gets
    // scale 0 and is then marked paused. Swapping the two lines would reverse the effect.
    host_.world().time().time_scale = scene_.pause_game ? 1.0f : 0.0f;
    scene_.pause_game = !scene_.pause_game;
}

}  // namespace game
