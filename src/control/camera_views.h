#pragma once

#include <memory>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/cameras/follow_camera.h"
#include "platform/cameras/orbit_camera.h"
#include "platform/core/class_registry.h"
#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/render/camera.h"

namespace game {

// The cockpit follower: trails the cockpit point at its height, turning the
// short way towards its yaw.
class cabina_camera : public engine::Component {
public:
    engine::Handle<engine::GameObject> target;  // written every frame by CamManager
    float distance = 15.0f;                     // [Units: m] behind the target
    float rotationDamping = 50.0f;              // [Units: 1/s] yaw smoothing rate

    static void describe(engine::ClassBuilder<cabina_camera>& c);
    // Yaw difference wanted - current, the short way round: [-180, 180].
    static float yaw_step(float wanted, float current);

    void late_update();
};

// The view switcher on the main camera: aims its camera components at the
// current target every frame and enables those of the current view.
class CamManager : public engine::Component {
public:
    static constexpr int kFollowView = 0;
    static constexpr int kCockpitView = 1;
    static constexpr float kFollowDistance = 9.0f;
    static constexpr float kFollowHeight = 1.8f;
    static constexpr float kFollowFieldOfView = 60.0f;
    static constexpr float kCockpitFieldOfView = 40.0f;

    engine::Handle<engine::FollowCamera> cameraScript;
    engine::Handle<engine::OrbitCamera> orbitScript;
    engine::Handle<game::cabina_camera> cabina_camera;
    engine::Handle<engine::Camera> camera_view;
    engine::Handle<engine::GameObject> target;
    engine::Handle<engine::GameObject> targetcabina;
    float dist = 9.0f;  // [Units: m] orbit distance
    int cameraChangeCount = kFollowView;
    std::shared_ptr<engine::AudioClip> click;

    static void describe(engine::ClassBuilder<CamManager>& c);

    // Finds the camera components on its own object.
    void start();
    void update();
    void button_change_view();
};

// Gives the camera on its object per-layer cull distances (0: the far plane).
class Layer_Distance : public engine::Component {
public:
    std::vector<float> distances = std::vector<float>(32, 0.0f);  // [Units: m] by layer

    static void describe(engine::ClassBuilder<Layer_Distance>& c);

    void start() { apply(); }
    void update() { apply(); }

private:
    void apply();
};

// Markers the vehicle package's prefabs carry; they have no behaviour.
class CommonOnScreenControl : public engine::Component {};
class Cockpit_Camera : public engine::Component {};
class Wheel_Camera : public engine::Component {};

}  // namespace game
