#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/core/class_registry.h"
#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/vehicle/dashboard.h"
#include "platform/vehicle/drive_model.h"
#include "platform/vehicle/wheel_poses.h"

class btRaycastVehicle;

namespace engine {

class VehicleRig;

// What a driver asks of a car for the next physics step. Whoever drives fills
// it: the player's controls, a traffic driver, the control hub's relay, a test.
struct VehicleInput {
    float throttle = 0.0f;  // [Limit: -1..1] below zero brakes rolling forward, else reverses
    float steer = 0.0f;     // [Limit: -1..1] +1 full right lock
    float brake = 0.0f;     // [Limit: 0..1] service brake on every wheel; beats the throttle
    bool handbrake = false;
    bool shift = false;  // gear-shift control held; the automatic gearbox takes no notice
};

// A car: four raycast wheels on the Rigidbody of its object.
//
// Driver input, read every physics step while `control` is on, from `input`:
// with `input_from_driver` off the car fills it from the input axes first
// (the player's controls), otherwise a driver component writes it before the
// car's step. Axis "Vertical" is the throttle: forward, brake while rolling
// backwards; below zero it brakes while rolling forward and reverses from
// (near) standstill. Axis "Horizontal" steers (+1 right); the front wheels
// follow it at `steer_speed`, and the lock shrinks with speed (halved at
// `steer_falloff_speed`, see steer_lock()). Button "Jump" is the handbrake: it
// drags the rear wheels and loosens their grip so the tail slides out into a
// drift, with the full lock kept for catching it. The struct's `brake` is the
// service brake, over the throttle. With `control` off the car ignores the
// driver, centres the steering and brakes at `unattended_brake`. The engine pulls the rear
// wheels along an arcade curve: `launch_pull` times its torque from
// standstill, falling to `top_pull` times at `max_speed`, and fades out just
// below it. A spin beyond what the steering asks for is eased out at
// `yaw_hold`, so a slide stays a drift.
//
// The wheel positions come from the four active wheel models' poses at wake:
// each model marks where its wheel's centre sits with the car at rest. The
// models (and `extra_rear_wheels`) are then placed, steered and spun from the
// raycast wheels every frame.
//
// Wheel rays ignore triggers and the car's own body. Without a Rigidbody (or
// with a kinematic one) the car does nothing.
class VehicleController : public Component {
public:
    static constexpr int kWheelSetCount = 3;

    // Driving
    float engine_torque = 1800.0f;     // [Units: N·m] at the rear axle, shared by its wheels
    float max_speed = 120.0f;          // [Units: km/h] [Limit: > 0]
    float reverse_max_speed = 25.0f;   // [Units: km/h] [Limit: > 0]
    float brake_torque = 1000.0f;      // [Units: N·m] per wheel at full brake
    float handbrake_torque = 1000.0f;  // [Units: N·m] per rear wheel
    float handbrake_grip = 0.5f;       // [Limit: 0..1] rear grip kept while the handbrake is on
    // [Limit: 0..1] share of brake_torque while nobody drives (control off,
    // or the controller disabled): a gentle stop by default.
    float unattended_brake = 0.2f;
    float launch_pull = 1.8f;  // [Limit: >= 0] share of engine_torque from standstill
    float top_pull = 0.6f;     // [Limit: >= 0] share of engine_torque at max_speed
    // [Units: 1/s] [Limit: >= 0] how fast a spin beyond what the front wheels
    // ask for (a little more in a drift) is taken out; 0 leaves yaw to physics.
    float yaw_hold = 12.0f;
    float max_steer_angle = 35.0f;      // [Units: degrees] front wheel lock at standstill
    float steer_speed = 5.0f;           // [Units: 1/s] steering travel per second, input units
    float steer_falloff_speed = 80.0f;  // [Units: km/h] [Limit: > 0] where the lock has halved
    bool control = true;
    bool input_from_driver = false;  // a driver component writes `input`; the axes are not read
    VehicleInput input;              // this step's driver input
    bool use_on_screen_controls = false;
    Handle<GameObject> on_screen_controls;  // active exactly while use_on_screen_controls
    Handle<DashboardInputs> dashboard;

    // The visible wheel models now in use
    Handle<GameObject> front_left;
    Handle<GameObject> front_right;
    Handle<GameObject> rear_left;
    Handle<GameObject> rear_right;
    std::vector<Handle<GameObject>> extra_rear_wheels;  // spun with the rear wheels

    // Alternative wheel models; use_wheel_set(n) makes set n the one in use
    Handle<GameObject> set0_front_left, set0_front_right, set0_rear_left, set0_rear_right;
    std::vector<Handle<GameObject>> set0_extra_rear_wheels;
    Handle<GameObject> set1_front_left, set1_front_right, set1_rear_left, set1_rear_right;
    std::vector<Handle<GameObject>> set1_extra_rear_wheels;
    Handle<GameObject> set2_front_left, set2_front_right, set2_rear_left, set2_rear_right;
    std::vector<Handle<GameObject>> set2_extra_rear_wheels;

    // Wheels and suspension
    float wheel_radius = 0.35f;           // [Units: m] [Limit: > 0]
    float suspension_rest_length = 0.3f;  // [Units: m] [Limit: > 0] travel below the mount
    float suspension_stiffness = 30.0f;   // [Units: 1/s²] [Limit: > 0] spring per kg of car
    float suspension_compression = 2.4f;  // [Units: 1/s] damping while compressing
    float suspension_damping = 3.0f;      // [Units: 1/s] damping while extending
    float friction_slip = 2.0f;           // [Limit: >= 0] tyre grip, about g's of cornering
    // [Limit: >= 0] tyre grip while wheel set n's models are in use (better
    // wheels hold the road better); 0 keeps friction_slip.
    float set0_grip = 0.0f;
    float set1_grip = 0.0f;
    float set2_grip = 0.0f;
    float roll_influence = 0.2f;  // [Limit: 0..1] share of cornering force that rolls

    static void describe(ClassBuilder<VehicleController>& c);

    VehicleController();
    ~VehicleController() override;

    // Mounts the wheels on the car's body and joins the physics world.
    void awake();
    void start();
    void fixed_update();
    void update();
    // Leaves the physics world.
    void on_destroy();

    // Makes wheel set n (0..2) the models in use and moves the wheels to
    // them; anything else is logged and ignored.
    void use_wheel_set(int n);

    // On its car's body in the physics world.
    bool mounted() const { return rig_ != nullptr; }
    // [Units: km/h] along the car's forward axis: below zero rolling backwards.
    float forward_speed() const;
    // [Units: degrees] the front wheels' angle now, above zero to the right.
    float steer_angle() const { return steer_angle_; }
    // [Units: degrees] the front wheels' angle at full steering input at `speed` km/h.
    float steer_lock(float speed) const;
    bool reversing() const { return drive_.reversing; }
    // The driver's pedal share the engine pulls with now, 0..1.
    float throttle() const { return throttle_; }
    bool handbrake() const { return handbrake_; }
    // Null until mounted.
    btRaycastVehicle* bullet_vehicle() const;

private:
    friend class VehicleRig;  // parks the car in steps the controller does not run

    void mount();
    void unmount();
    void drive(float dt);
    void park(float dt);
    // The fields the drive model reads, with the wheels as mounted.
    DriveTuning tuning() const;
    // friction_slip, or the grip of the wheel set whose models are in the slots.
    float tyre_grip() const;
    // Takes out yaw beyond the turn the steering asks for, so a slide ends
    // in a drift the driver can hold rather than a spin.
    void hold_yaw(float speed, float dt);
    void check_fields();
    glm::vec3 centre_of_mass() const;
    void aim_wheels();
    void show_on_screen_controls();
    void fill_dashboard();

    std::unique_ptr<VehicleRig> rig_;
    WheelPoses wheels_;
    DriveState drive_;
    float steer_angle_ = 0.0f;
    bool handbrake_ = false;
    float throttle_ = 0.0f;
    bool said_no_body_ = false;
    bool said_bad_panel_ = false;
};

}  // namespace engine
