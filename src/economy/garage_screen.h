#pragma once

#include <string>

#include "economy/garage_widgets.h"
#include "platform/core/handle.h"
#include "platform/render/camera.h"

namespace engine {
class Component;
class GameObject;
class VehicleController;
class FollowCamera;
}  // namespace engine

namespace game {

class CamManager;

// Which screen shows: the garage's showroom or the drive. Each has its own
// camera place, layer mask, follow damping and light, and a black overlay
// fades in over the change. In the garage the car takes no driver input and
// the on-screen controls hide; outside it the drive can be paused.
class GarageScreen {
public:
    // Camera layer masks: the showroom (layers 5 and 16) and the drive.
    static constexpr int kGarageLayers = 65568;
    static constexpr int kDriveLayers = 62979895;

    struct Scene {
        bool& garage;  // the garage screen is open
        bool& pause_game;
        const engine::Handle<engine::Camera>& camera;   // carries CamManager and the follow camera
        const engine::Handle<engine::GameObject>& car;  // carries the vehicle controller
        const engine::Handle<engine::GameObject>& showroom_target;  // followed in the garage
        const engine::Handle<engine::GameObject>& mobile_control;
        const engine::Handle<engine::GameObject>& ui_game;
        const engine::Handle<engine::GameObject>& ui_garage;
        const engine::Handle<engine::GameObject>& garage_light;
        const engine::Handle<engine::GameObject>& day_light;
        const std::string& blackout;  // template of the fading overlay
    };

    // `host` is the garage component: its world makes the overlay and keeps time.
    GarageScreen(const engine::Component& host, const Scene& scene,
                 const garage_widgets::ButtonClick& click);

    // The scene opens on the garage.
    void start();
    // False outside the garage, where nothing more of the garage runs.
    bool update();
    void open();
    void close();
    void toggle_pause();

private:
    engine::VehicleController* vehicle() const;
    CamManager* cam_manager() const;
    engine::FollowCamera* follow_camera() const;
    void show_blackout();
    void set_camera_mask(int mask);
    void set_follow_damping(float damping);

    const engine::Component& host_;
    Scene scene_;
    const garage_widgets::ButtonClick& click_;
};

}  // namespace game
