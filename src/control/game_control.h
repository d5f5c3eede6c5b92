#pragma once

#include "control/body_elements.h"
#include "platform/audio/audio_source.h"
#include "platform/core/class_registry.h"
#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/routine.h"
#include "platform/traffic/vehicle_camera.h"

namespace game {

enum class ControlMode { simple = 1, touch = 2 };

// The player's control hub. Its class-wide input relay is what the on-screen
// driving controls leave for the traffic system's vehicle in player status;
// `controlMode` says whether that vehicle reads it (touch) or the input axes
// (simple). The relay keeps its values for the whole run, across scene
// reloads; the instance registers itself in `manager` at creation.
//
// The hub also keeps the 3 s lockout between getting in and out, and holds
// the fields of the car's five hinged body elements, which `body()` swings.
class GameControl : public engine::Component {
public:
    static constexpr float kLockout = 3.0f;          // [Units: s] after an accepted in or out
    static constexpr float kCloseAllOnEnter = 3.0f;  // [Units: s]
    static constexpr float kCloseAllWhenFar = 2.0f;  // [Units: s]
    static constexpr float kFarCheckPeriod = 8.0f;   // [Units: s]
    static constexpr float kFarDistance = 70.0f;     // [Units: m] strictly farther closes
    // The selector's numbers and the poses the elements swing between.
    using enum BodyElements::Number;
    static constexpr const glm::vec3& kClosedPose = BodyElements::kClosedPose;
    static constexpr const auto& kOpenPoses = BodyElements::kOpenPoses;

    static engine::Handle<GameControl> manager;
    static float accelFwd;
    static float accelBack;
    static float steerAmount;
    static bool brake;  // handbrake held
    static bool shift;
    static bool driving;
    static bool jump;

    ControlMode controlMode = ControlMode::simple;
    engine::Handle<engine::GameObject> main_game_car;
    engine::Handle<engine::GameObject> main_game_camera;
    // Taken from the population controller before the first frame.
    engine::Handle<engine::VehicleCamera> vehicleCamera;
    float drivingTimer = 0.0f;  // [Units: s] lockout left; 0 is ready

    engine::Handle<engine::GameObject> button_open_carElements;
    engine::Handle<engine::GameObject> car_baggage;
    engine::Handle<engine::GameObject> car_bonnet;
    engine::Handle<engine::GameObject> car_FR_door;
    engine::Handle<engine::GameObject> car_BR_door;
    engine::Handle<engine::GameObject> car_BL_door;
    engine::Handle<engine::AudioSource> openDoor;
    engine::Handle<engine::AudioSource> closeDoor;
    // Trigger volumes at each element; standing in one selects it.
    engine::Handle<engine::GameObject> open_baggage_trigger;
    engine::Handle<engine::GameObject> open_bonnet_trigger;
    engine::Handle<engine::GameObject> open_FR_door_trigger;
    engine::Handle<engine::GameObject> open_BR_door_trigger;
    engine::Handle<engine::GameObject> open_BL_door_trigger;
    bool openclose = false;  // the next sound: true opening, false closing
    int opencar_trigger_control = kNone;
    bool open_element = false;
    float open_element_timer = 0.0f;  // [Units: s]
    int current_trigger = kNone;
    bool close_all_elements = false;
    float close_all_elements_timer = 0.0f;  // [Units: s]
    bool baggageOpen = false;
    bool bonnetOpen = false;
    bool FRDoorOpen = false;
    bool BRDoorOpen = false;
    bool BLDoorOpen = false;

    GameControl();

    static void describe(engine::ClassBuilder<GameControl>& c);

    void awake();
    void start();
    void update();

    void VehicleAccelForward(float amount) { accelFwd = amount; }
    void VehicleAccelBack(float amount) { accelBack = amount; }
    void VehicleSteer(float amount) { steerAmount = amount; }
    void VehicleHandBrake(bool HBrakeing) { brake = HBrakeing; }
    void VehicleShift(bool Shifting) { shift = Shifting; }
    void GetInVehicle();
    void GetOutVehicle();
    void Jumping() { jump = true; }
    void CameraSwitch();
    void Open_Car_Elements();

    const BodyElements& body() const { return body_; }

private:
    engine::Routine Check_camera_and_car_distance2();

    BodyElements body_;
};

}  // namespace game
