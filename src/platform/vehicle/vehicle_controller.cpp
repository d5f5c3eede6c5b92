/*
 * Connects a car's fields and its driver's input to a Bullet raycast vehicle held in a rig. Waking
 * checks the fields, records the wheel models and tries to mount; start and every fixed step try
 * again until a body exists. Each fixed step then reads the speed, runs the plain-number rules of
 * drive_step, and passes steering, wheel forces and a yaw cut to the rig. The frame update only
 * shows results: wheel models, touch panel and dashboard. Most methods must cope with an empty
 * rig, and the smoothed steering and reverse flag carry over between steps in drive_.
 */
#include "platform/vehicle/vehicle_controller.h"

#include <BulletDynamics/Vehicle/btRaycastVehicle.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <sstream>
#include <string>
#include <utility>

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/vehicle/vehicle_rig.h"

namespace engine {

using namespace car;
namespace {

// A stream prints 0.35 as "0.35", where std::to_string would give "0.350000" in the log.
std::string number(float value) {
    std::ostringstream out;
    out << value;
    return out.str();
}

// A NaN or infinite axis counts as a centred stick, since clamp alone would let NaN through to the
// forces.
float axis_value(const Input& input, const char* name) {
    const float v = input.axis(name);
    return std::isfinite(v) ? std::clamp(v, -1.0f, 1.0f) : 0.0f;
}

}  // namespace

// ---- Fields ----------------------------------------------------------------------

void VehicleController::describe(ClassBuilder<VehicleController>& c) {
    using V = VehicleController;
    c.field("engine_torque", &V::engine_torque)
        .field("max_speed", &V::max_speed)
        .field("reverse_max_speed", &V::reverse_max_speed)
        .field("brake_torque", &V::brake_torque)
        .field("handbrake_torque", &V::handbrake_torque)
        .field("handbrake_grip", &V::handbrake_grip)
        .field("unattended_brake", &V::unattended_brake)
        .field("launch_pull", &V::launch_pull)
        .field("yaw_hold", &V::yaw_hold)
        .field("top_pull", &V::top_pull)
        .field("max_steer_angle", &V::max_steer_angle)
        .field("steer_speed", &V::steer_speed)
        .field("steer_falloff_speed", &V::steer_falloff_speed)
        .field("control", &V::control)
        .field("input_from_driver", &V::input_from_driver)
        .field("use_on_screen_controls", &V::use_on_screen_controls)
        .field("on_screen_controls", &V::on_screen_controls)
        .field("dashboard", &V::dashboard)
        .field("front_left", &V::front_left)
        .field("front_right", &V::front_right)
        .field("rear_left", &V::rear_left)
        .field("rear_right", &V::rear_right)
        .field("extra_rear_wheels", &V::extra_rear_wheels)
        .field("set0_front_left", &V::set0_front_left)
        .field("set0_front_right", &V::set0_front_right)
        .field("set0_rear_left", &V::set0_rear_left)
        .field("set0_rear_right", &V::set0_rear_right)
        .field("set0_extra_rear_wheels", &V::set0_extra_rear_wheels)
        .field("set1_front_left", &V::set1_front_left)
        .field("set1_front_right", &V::set1_front_right)
        .field("set1_rear_left", &V::set1_rear_left)
        .field("set1_rear_right", &V::set1_rear_right)
        .field("set1_extra_rear_wheels", &V::set1_extra_rear_wheels)
        .field("set2_front_left", &V::set2_front_left)
        .field("set2_front_right", &V::set2_front_right)
        .field("set2_rear_left", &V::set2_rear_left)
        .field("set2_rear_right", &V::set2_rear_right)
        .field("set2_extra_rear_wheels", &V::set2_extra_rear_wheels)
        .field("wheel_radius", &V::wheel_radius)
        .field("suspension_rest_length", &V::suspension_rest_length)
        .field("suspension_stiffness", &V::suspension_stiffness)
        .field("suspension_compression", &V::suspension_compression)
        .field("suspension_damping", &V::suspension_damping)
        .field("friction_slip", &V::friction_slip)
        .field("set0_grip", &V::set0_grip)
        .field("set1_grip", &V::set1_grip)
        .field("set2_grip", &V::set2_grip)
        .field("roll_influence", &V::roll_influence);
}

// Defined here because deleting the rig through its unique_ptr needs the complete VehicleRig type.
VehicleController::VehicleController() = default;

// The rig may already be gone through on_destroy; resetting an empty pointer does nothing, so both
// may run.
VehicleController::~VehicleController() { unmount(); }

// ---- Life ------------------------------------------------------------------------

void VehicleController::awake() {
    // The checks come before mounting so that the rig is built from corrected values.
    check_fields();
    wheels_.remember(*this);
    mount();
}

void VehicleController::start() {
    // Does nothing if awake already mounted; otherwise this is a second chance, as the body may
    // not have existed then.
    mount();
    show_on_screen_controls();
    fill_dashboard();
}

void VehicleController::on_destroy() { unmount(); }

void VehicleController::mount() {
    if (rig_) return;
    Rigidbody* rb = get_component<Rigidbody>();
    if (!rb) {
        // mount is retried every fixed step, so this flag keeps the log to one line per
        // controller.
        if (!said_no_body_) {
            log::write("VehicleController " + game_object().path() +
                       ": no Rigidbody on its object; the car cannot drive");
            said_no_body_ = true;
        }
        return;
    }
    btRigidBody* body = rb->bullet_body();
    PhysicsWorld& world_physics = physics(world());
    if (!body || !world_physics.bullet()) return;  // tried again every step

    rig_ = std::make_unique<VehicleRig>(*this, *rb, *body, world_physics);
    // Must follow the assignment of rig_, because centre_of_mass reads the body through it and
    // would give zero without one. It must also precede mount_wheels, which takes the mounts
    // worked out here.
    aim_wheels();
    rig_->mount_wheels(wheels_.mounts());
}

void VehicleController::unmount() { rig_.reset(); }

// ---- Driving ---------------------------------------------------------------------

void VehicleController::fixed_update() {
    // A rig that is no longer on its body is dropped first, so that the next line can build a new
    // one within the same step.
    if (rig_ && !rig_->on_its_body()) unmount();
    if (!rig_) mount();
    if (!rig_) return;
    // Game code may swap the models in the slots directly, or move the centre of mass.
    if (centre_of_mass() != rig_->centre_of_mass() || !wheels_.aimed_at_slots(*this)) {
        // The models' poses are recorded before aiming, as in use_wheel_set. Aiming also hands the
        // rig the new centre of mass, so this branch is not taken again until something changes.
        wheels_.remember(*this);
        aim_wheels();
    }
    // drive uses rig_ without checking it, so this and the test above are its preconditions.
    if (!rig_->drivable()) return;
    drive(world().time().delta_time);
}

// Collected afresh on every call, so a field changed by game code counts from the next step.
DriveTuning VehicleController::tuning() const {
    DriveTuning t;
    t.engine_torque = engine_torque;
    t.max_speed = max_speed;
    t.reverse_max_speed = reverse_max_speed;
    t.brake_torque = brake_torque;
    t.handbrake_torque = handbrake_torque;
    t.handbrake_grip = handbrake_grip;
    t.unattended_brake = unattended_brake;
    t.launch_pull = launch_pull;
    t.top_pull = top_pull;
    t.yaw_hold = yaw_hold;
    t.max_steer_angle = max_steer_angle;
    t.steer_speed = steer_speed;
    t.steer_falloff_speed = steer_falloff_speed;
    // The torques are divided by this radius to get forces, so the mounted wheels' own radius is
    // used once there is a rig.
    t.wheel_radius = rig_ ? rig_->wheel_radius() : wheel_radius;
    t.grip = tyre_grip();
    return t;
}

void VehicleController::drive(float dt) {
    const float speed = forward_speed();
    // With input_from_driver set, input keeps what other code wrote into it. Otherwise it is
    // rebuilt each step from a fresh VehicleInput, so that a field not read here, such as brake,
    // returns to its default instead of keeping an old value.
    if (!input_from_driver) {
        const Input& axes = world().input();
        input = VehicleInput{};
        input.throttle = axis_value(axes, "Vertical");
        input.steer = axis_value(axes, "Horizontal");
        input.handbrake = axes.button("Jump");
        input.shift = axes.key(Key::Shift);
    }
    const DriveResult out = drive_step(tuning(), drive_, control, input, speed, dt);
    // The results are stored before hold_yaw runs, because it reads steer_angle_ and handbrake_
    // from the members and must see this step's values.
    drive_ = out.state;
    steer_angle_ = out.steer_angle;
    handbrake_ = out.handbrake;
    throttle_ = out.throttle;
    rig_->steer(steer_angle_);
    rig_->command(out.wheels);
    hold_yaw(speed, dt);
    if (out.wakes) rig_->wake();
}

void VehicleController::hold_yaw(float speed, float dt) {
    if (rig_->wheels_on_ground() < 3) return;  // airborne or on its side: leave it to physics
    const std::array<glm::vec3, kSlots>& mounts = wheels_.mounts();
    // yaw_correction divides by the wheelbase. The half-metre floor keeps the divisor positive
    // even when the mounts coincide or lie in reverse order.
    const float wheelbase = std::max(mounts[kFrontLeft].z - mounts[kRearLeft].z, 0.5f);
    // With straight wheels, a yaw of 1.25 rad/s is 1 above the 0.25 margin; a yaw_hold of 5 and a
    // dt of 0.02 then take off 0.1 in this step.
    const std::optional<float> cut =
        yaw_correction(tuning(), speed, steer_angle_, handbrake_, wheelbase, rig_->yaw_rate(), dt);
    if (cut) rig_->take_off_yaw(*cut);
}

// Needs a mounted rig. Clearing the handbrake and throttle keeps readers such as the car's audio
// from acting on the last driven step, while the steering angle and drive_ stay as they were.
void VehicleController::park(float dt) {
    handbrake_ = false;
    throttle_ = 0.0f;
    rig_->command(parked_wheels(tuning(), dt));
}

float VehicleController::tyre_grip() const {
    // By the models in the slots, which the garage and the restart may set directly.
    const GameObject* in_use = front_left.get();
    const std::array<std::pair<const Handle<GameObject>*, float>, kWheelSetCount> sets{
        {{&set0_front_left, set0_grip},
         {&set1_front_left, set1_grip},
         {&set2_front_left, set2_grip}}};
    for (const auto& [model, grip] : sets) {
        // The test on in_use keeps an empty slot from matching a set whose corner is empty as
        // well. A set with grip 0 is passed over, so its wheels fall back to friction_slip; if two
        // sets share a model, the lower number is tried first.
        if (in_use && model->get() == in_use && grip > 0.0f) return grip;
    }
    return friction_slip;
}

float VehicleController::steer_lock(float speed) const {
    return engine::steer_lock(tuning(), speed);
}

float VehicleController::forward_speed() const {
    // Callers get 0 rather than an error while the car is not mounted or not drivable.
    if (!rig_ || !rig_->drivable()) return 0.0f;
    return rig_->forward_speed();
}

btRaycastVehicle* VehicleController::bullet_vehicle() const {
    // Null while unmounted. Each mount builds a new rig, so fetch the pointer again rather than
    // keeping it.
    return rig_ ? &rig_->vehicle() : nullptr;
}

// ---- Wheels ----------------------------------------------------------------------

void VehicleController::use_wheel_set(int n) {
    // A bad number changes nothing: the check returns before any slot is written.
    if (n < 0 || n >= kWheelSetCount) {
        log::write("VehicleController " + game_object().path() + ": no wheel set " +
                   std::to_string(n) + " (sets are 0 to " + std::to_string(kWheelSetCount - 1) +
                   "); the wheels stay as they are");
        return;
    }
    const auto corners = WheelPoses::set_corners(*this, n);
    const auto active = WheelPoses::slots(*this);
    // Both arrays point at this controller's own handle fields, so this copies set n's handles
    // over the active corners. tyre_grip then finds the set's grip by its front left model, with
    // no set number stored.
    for (std::size_t i = 0; i < active.size(); ++i) *active[i] = *corners[i];
    extra_rear_wheels = WheelPoses::set_extras(*this, n);
    wheels_.remember(*this);
    // Without a rig the new slots simply wait; mount aims the wheels when it succeeds.
    if (rig_) aim_wheels();
}

glm::vec3 VehicleController::centre_of_mass() const {
    // Zero is returned both without a rig and when the rig's Rigidbody is gone.
    const Rigidbody* rb = rig_ ? rig_->rigidbody() : nullptr;
    if (!rb) return glm::vec3(0.0f);
    // The body sits at the centre of mass with the object's axes; the offset
    // scales with the object, as the collider shapes do.
    return rb->center_of_mass * transform().lossy_scale();
}

void VehicleController::aim_wheels() {
    // The mounts are computed first, since the rig is given them on the next line.
    wheels_.aim(*this);
    if (rig_) rig_->aim(centre_of_mass(), wheels_.mounts());
}

void VehicleController::update() {
    // Wheel models follow the simulated vehicle, so without a drivable rig they stay where they
    // are.
    if (rig_ && rig_->drivable()) wheels_.place(*this, rig_->vehicle(), handbrake_);
    show_on_screen_controls();
    fill_dashboard();
}

// ---- Controls and dashboard ------------------------------------------------------

void VehicleController::show_on_screen_controls() {
    GameObject* panel = on_screen_controls.get();
    if (!panel) return;
    // Switching off a panel that holds the car would switch off the car too, so such a panel is
    // refused, with one log line.
    if (!movable_model(transform(), *panel)) {
        if (!said_bad_panel_) {
            log::write("VehicleController " + game_object().path() +
                       ": on_screen_controls is the car or holds it; it is left as it is");
            said_bad_panel_ = true;
        }
        return;
    }
    // Compared first so that set_active is called only on a real change, although this runs every
    // frame.
    if (panel->active_self() != use_on_screen_controls) panel->set_active(use_on_screen_controls);
}

void VehicleController::fill_dashboard() {
    DashboardInputs* board = dashboard.get();
    if (!board) return;
    // Without a drivable rig the dials rest at 0 km/h and 800 rpm, in gear 1, or -1 if the car was
    // last reversing.
    const float speed = rig_ && rig_->drivable() ? rig_->ground_speed() : 0.0f;
    const DashboardReading reading =
        read_dashboard(speed, drive_.reversing, max_speed, reverse_max_speed);
    board->KMH = reading.kmh;
    board->Gear = reading.gear;
    board->RPM = reading.rpm;
}

// ---- Checks ----------------------------------------------------------------------

void VehicleController::check_fields() {
    const std::string self = "VehicleController " + game_object().path();
    // The log line is written before the value is replaced, so it shows the rejected number beside
    // the fallback.
    auto fix = [&self](float& value, bool ok, float fallback, const char* name, const char* rule) {
        if (ok) return;
        log::write(self + ": " + name + " " + number(value) + " " + rule + "; using " +
                   number(fallback));
        value = fallback;
    };
    auto positive = [&fix](float& value, float fallback, const char* name) {
        // The finite test is needed as well, because infinity is above 0.
        fix(value, std::isfinite(value) && value > 0.0f, fallback, name, "is not above 0");
    };
    auto share = [&fix](float& value, float fallback, const char* name) {
        // No finite test is needed: NaN fails both comparisons and an infinity fails one of them.
        fix(value, value >= 0.0f && value <= 1.0f, fallback, name, "is outside 0..1");
    };
    auto finite = [&fix](float& value, float fallback, const char* name) {
        fix(value, std::isfinite(value) && value >= 0.0f, fallback, name, "is not 0 or more");
    };
    // Fallbacks are read from a default-built controller, so they cannot drift from the class's
    // own initial values.
    const VehicleController defaults;
    // Zero is refused for the radius because torques are divided by it.
    positive(wheel_radius, defaults.wheel_radius, "wheel_radius");
    positive(suspension_rest_length, defaults.suspension_rest_length, "suspension_rest_length");
    positive(suspension_stiffness, defaults.suspension_stiffness, "suspension_stiffness");
    // Both top speeds must be above 0, since the pull curve gives no engine force at all for a top
    // of 0.
    positive(max_speed, defaults.max_speed, "max_speed");
    positive(reverse_max_speed, defaults.reverse_max_speed, "reverse_max_speed");
    positive(steer_falloff_speed, defaults.steer_falloff_speed, "steer_falloff_speed");
    finite(suspension_compression, defaults.suspension_compression, "suspension_compression");
    finite(suspension_damping, defaults.suspension_damping, "suspension_damping");
    finite(friction_slip, defaults.friction_slip, "friction_slip");
    finite(set0_grip, defaults.set0_grip, "set0_grip");
    finite(set1_grip, defaults.set1_grip, "set1_grip");
    finite(set2_grip, defaults.set2_grip, "set2_grip");
    // Zero is allowed from here on: an engine_torque of 0 just makes a car that cannot pull, and a
    // yaw_hold of 0 turns the yaw correction off.
    finite(engine_torque, defaults.engine_torque, "engine_torque");
    finite(brake_torque, defaults.brake_torque, "brake_torque");
    finite(handbrake_torque, defaults.handbrake_torque, "handbrake_torque");
    finite(max_steer_angle, defaults.max_steer_angle, "max_steer_angle");
    finite(steer_speed, defaults.steer_speed, "steer_speed");
    finite(launch_pull, defaults.launch_pull, "launch_pull");
    finite(top_pull, defaults.top_pull, "top_pull");
    finite(yaw_hold, defaults.yaw_hold, "yaw_hold");
    share(roll_influence, defaults.roll_influence, "roll_influence");
    share(handbrake_grip, defaults.handbrake_grip, "handbrake_grip");
    share(unattended_brake, defaults.unattended_brake, "unattended_brake");
}

}  // namespace engine
