#include "platform/vehicle/vehicle_controller.h"

#include <BulletDynamics/Vehicle/btRaycastVehicle.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <sstream>
#include <string>
#include <utility>

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/physics/bullet_math.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"

namespace engine {
namespace {

constexpr float kGravity = 9.81f;  // [Units: m/s²] for the static sag of the springs
constexpr float kKmhPerMs = 3.6f;
constexpr float kPedalDeadZone = 0.05f;  // stick noise is not a pedal
constexpr float kStandstill = 3.0f;      // [Units: km/h] below this the brake pedal reverses
constexpr float kReversePower = 0.6f;    // share of the engine used backwards
constexpr float kCoastBrake = 0.05f;     // share of brake_torque: rolling resistance, engine drag
constexpr float kTopSpeedFade = 0.05f;   // the engine fades over the last 5% of its top speed
constexpr float kMinFadeBand = 1.0f;     // [Units: km/h]
constexpr float kSuspensionReserve = 2.0f;  // a spring carries at most twice the car's weight
constexpr int kGears = 5;
constexpr float kIdleRpm = 800.0f;
constexpr float kRedlineRpm = 6500.0f;
constexpr float kTwoPi = 6.28318530718f;
constexpr float kDriftYawShare = 1.25f;  // a drift may turn this much faster than the wheels ask
constexpr float kYawMargin = 0.25f;      // [Units: rad/s] yaw left alone above the wheels' turn

// Slots in Bullet's wheel order.
enum Slot { kFrontLeft, kFrontRight, kRearLeft, kRearRight, kSlots };
constexpr std::array<const char*, kSlots> kSlotNames{"front_left", "front_right", "rear_left",
                                                     "rear_right"};
// Where a wheel goes when its slot has no model: a mid-size car's corners.
constexpr std::array<glm::vec3, kSlots> kDefaultCorners{
    glm::vec3(-0.85f, 0.0f, 1.3f), glm::vec3(0.85f, 0.0f, 1.3f), glm::vec3(-0.85f, 0.0f, -1.3f),
    glm::vec3(0.85f, 0.0f, -1.3f)};

bool is_rear(int slot) { return slot >= kRearLeft; }

std::string number(float value) {
    std::ostringstream out;
    out << value;
    return out.str();
}

float move_towards(float from, float to, float step) {
    if (std::abs(to - from) <= step) return to;
    return from + (to > from ? step : -step);
}

// The arcade curve: `launch` times the torque from standstill, easing to
// `top_share` times at `top`, so the car leaps off the line and the last
// km/h come slowly.
float pull_curve(float speed, float top, float launch, float top_share) {
    if (!(top > 0.0f)) return 0.0f;
    const float s = std::clamp(speed / top, 0.0f, 1.0f);
    return launch + (top_share - launch) * s;
}

// 1 well below `top`, falling to 0 at it: the engine's share near its top speed.
float top_speed_fade(float speed, float top) {
    if (!(top > 0.0f)) return 0.0f;
    const float band = std::max(top * kTopSpeedFade, kMinFadeBand);
    return std::clamp((top - speed) / band, 0.0f, 1.0f);
}

float axis_value(const Input& input, const char* name) {
    const float v = input.axis(name);
    return std::isfinite(v) ? std::clamp(v, -1.0f, 1.0f) : 0.0f;
}

// Where a ray from `from` to `to` enters a box placed at `frame`: the share
// of the way and the face's normal. A ray starting inside finds nothing to
// stand on.
bool enter_box(const btVector3& from, const btVector3& to, const btBoxShape& box,
               const btTransform& frame, btScalar& fraction, btVector3& normal) {
    const btTransform to_box = frame.inverse();
    const btVector3 a = to_box(from);
    const btVector3 d = to_box(to) - a;
    const btVector3 half = box.getHalfExtentsWithMargin();
    btScalar enter = 0;
    btScalar leave = 1;
    int face = -1;
    btScalar side = 0;
    for (int i = 0; i < 3; ++i) {
        if (btFabs(d[i]) < SIMD_EPSILON) {
            if (a[i] < -half[i] || a[i] > half[i]) return false;
            continue;
        }
        btScalar in = (-half[i] - a[i]) / d[i];
        btScalar out = (half[i] - a[i]) / d[i];
        btScalar facing = -1;  // moving up the axis, the ray comes in through the low face
        if (in > out) {
            std::swap(in, out);
            facing = 1;
        }
        if (in > enter) {
            enter = in;
            face = i;
            side = facing;
        }
        leave = std::min(leave, out);
        if (enter > leave) return false;
    }
    if (face < 0) return false;
    fraction = enter;
    btVector3 n(0, 0, 0);
    n[face] = side;
    normal = frame.getBasis() * n;
    return true;
}

// Boxes, or compounds of nothing but boxes.
bool only_boxes(const btCollisionShape& shape) {
    if (shape.getShapeType() == BOX_SHAPE_PROXYTYPE) return true;
    if (shape.getShapeType() != COMPOUND_SHAPE_PROXYTYPE) return false;
    const auto& compound = static_cast<const btCompoundShape&>(shape);
    for (int i = 0; i < compound.getNumChildShapes(); ++i) {
        if (!only_boxes(*compound.getChildShape(i))) return false;
    }
    return true;
}

// Wheel rays see only what a tyre can stand on: not triggers, not the car.
//
// Boxes (the streets, kerbs and most of the city) are hit exactly here:
// Bullet's default cast drifts by centimetres on street-sized boxes and its
// GJK cast misses long thin ones, either of which makes the car judder.
// Other shapes go through Bullet's own test.
class GroundRaycaster final : public btVehicleRaycaster {
public:
    GroundRaycaster(btCollisionWorld& world, const btCollisionObject& car)
        : world_(world), car_(car) {}

    void* castRay(const btVector3& from, const btVector3& to,
                  btVehicleRaycasterResult& result) override {
        Nearest hit(from, to, car_);
        world_.rayTest(from, to, hit);
        const btCollisionObject* ground = nullptr;
        btVector3 normal;
        btScalar fraction = 1;
        if (hit.hasHit()) {
            ground = hit.m_collisionObject;
            normal = hit.m_hitNormalWorld;
            fraction = hit.m_closestHitFraction;
        }
        if (hit.box && hit.box_fraction < fraction) {
            ground = hit.box;
            normal = hit.box_normal;
            fraction = hit.box_fraction;
        }
        if (!ground) return nullptr;
        result.m_hitPointInWorld = from.lerp(to, fraction);
        const btScalar length = normal.length();
        result.m_hitNormalInWorld = length > SIMD_EPSILON ? normal / length : btVector3(0, 1, 0);
        result.m_distFraction = fraction;
        // The vehicle only asks whether something was hit; the ground counts as fixed.
        return const_cast<btCollisionObject*>(ground);
    }

private:
    struct Nearest final : btCollisionWorld::ClosestRayResultCallback {
        Nearest(const btVector3& from, const btVector3& to, const btCollisionObject& car)
            : ClosestRayResultCallback(from, to), car(car) {}

        // Called for each object whose bounds the ray crosses, before Bullet's
        // own test; boxes are settled here and kept from that test.
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
            if (object == &car) return false;
            if (object->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE) {
                return false;
            }
            if (!ClosestRayResultCallback::needsCollision(proxy)) return false;
            const btCollisionShape* shape = object->getCollisionShape();
            if (!shape || !only_boxes(*shape)) return true;
            try_boxes(*object, *shape, object->getWorldTransform());
            return false;
        }

        void try_boxes(const btCollisionObject& object, const btCollisionShape& shape,
                       const btTransform& frame) const {
            if (shape.getShapeType() == COMPOUND_SHAPE_PROXYTYPE) {
                const auto& compound = static_cast<const btCompoundShape&>(shape);
                for (int i = 0; i < compound.getNumChildShapes(); ++i) {
                    try_boxes(object, *compound.getChildShape(i),
                              frame * compound.getChildTransform(i));
                }
                return;
            }
            btScalar fraction;
            btVector3 normal;
            if (enter_box(m_rayFromWorld, m_rayToWorld, static_cast<const btBoxShape&>(shape),
                          frame, fraction, normal) &&
                fraction < box_fraction) {
                box = &object;
                box_fraction = fraction;
                box_normal = normal;
            }
        }

        const btCollisionObject& car;
        // The nearest box entered so far.
        mutable const btCollisionObject* box = nullptr;
        mutable btScalar box_fraction = 1;
        mutable btVector3 box_normal{0, 1, 0};
    };

    btCollisionWorld& world_;
    const btCollisionObject& car_;
};

}  // namespace

// ---- The Bullet side ---------------------------------------------------------

struct VehicleController::Rig {
    // A raycast vehicle that skips steps while its body cannot be driven
    // (gone, out of the world, kinematic) and parks while nobody drives it.
    class Car final : public btRaycastVehicle {
    public:
        Car(const btVehicleTuning& tuning, btRigidBody& body, btVehicleRaycaster& raycaster,
            Rig& rig)
            : btRaycastVehicle(tuning, &body, &raycaster), rig_(rig) {}

        void updateAction(btCollisionWorld*, btScalar step) override {
            if (!rig_.drivable()) return;
            rig_.before_step(step);
            updateVehicle(step);
        }

    private:
        Rig& rig_;
    };

    Rig(VehicleController& owner, Rigidbody& rigidbody, btRigidBody& body,
        btDiscreteDynamicsWorld& dynamics)
        : owner(owner),
          rigidbody(rigidbody.handle_as<Rigidbody>()),
          body(&body),
          dynamics(&dynamics),
          raycaster(dynamics, body),
          car(tuning_of(owner), body, raycaster, *this) {
        car.setCoordinateSystem(0, 1, 2);  // +X right, +Y up, +Z forward
    }

    static btRaycastVehicle::btVehicleTuning tuning_of(const VehicleController& c) {
        btRaycastVehicle::btVehicleTuning t;
        t.m_suspensionStiffness = c.suspension_stiffness;
        t.m_suspensionCompression = c.suspension_compression;
        t.m_suspensionDamping = c.suspension_damping;
        // The wheel may rise all the way to its mount; the body's collider takes over there.
        t.m_maxSuspensionTravelCm = c.suspension_rest_length * 100.0f;
        t.m_frictionSlip = c.friction_slip;
        t.m_maxSuspensionForce = BT_LARGE_FLOAT;  // set from the body's mass every step
        return t;
    }

    // The Rigidbody still has this body, in the world, and dynamic.
    bool drivable() const {
        const Rigidbody* rb = rigidbody.get();
        return rb && rb->bullet_body() == body && body->isInWorld() &&
               !body->isStaticOrKinematicObject() && body->getInvMass() > 0.0f;
    }

    void before_step(btScalar step) {
        const btScalar weight = kGravity / body->getInvMass();
        for (int i = 0; i < car.getNumWheels(); ++i) {
            car.getWheelInfo(i).m_maxSuspensionForce = weight * kSuspensionReserve;
        }
        // fixed_update sets the pedals while the controller runs; otherwise it is parked.
        if (!owner.active_and_enabled()) owner.park(step);
    }

    // A point of the car's frame (the object's origin and axes, metres) in the body's.
    btVector3 in_body(const glm::vec3& car_point) const { return to_bt(car_point - com); }

    VehicleController& owner;
    Handle<Rigidbody> rigidbody;
    btRigidBody* body;
    btDiscreteDynamicsWorld* dynamics;
    glm::vec3 com{0.0f};  // the body's origin in the car's frame
    float radius = 0.35f;
    GroundRaycaster raycaster;
    Car car;
};

// ---- Fields ----------------------------------------------------------------------

void DashboardInputs::describe(ClassBuilder<DashboardInputs>& c) {
    c.field("RPM", &DashboardInputs::RPM)
        .field("KMH", &DashboardInputs::KMH)
        .field("Gear", &DashboardInputs::Gear);
}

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

VehicleController::VehicleController() = default;

VehicleController::~VehicleController() { unmount(); }

// ---- Life ------------------------------------------------------------------------

void VehicleController::awake() {
    check_fields();
    remember_wheel_models();
    mount();
}

void VehicleController::start() {
    mount();
    show_on_screen_controls();
    fill_dashboard();
}

void VehicleController::on_destroy() { unmount(); }

void VehicleController::mount() {
    if (rig_) return;
    Rigidbody* rb = get_component<Rigidbody>();
    if (!rb) {
        if (!said_no_body_) {
            log::write("VehicleController " + game_object().path() +
                       ": no Rigidbody on its object; the car cannot drive");
            said_no_body_ = true;
        }
        return;
    }
    btRigidBody* body = rb->bullet_body();
    btDiscreteDynamicsWorld* dynamics = physics(world()).bullet();
    if (!body || !dynamics) return;  // tried again every step

    rig_ = std::make_unique<Rig>(*this, *rb, *body, *dynamics);
    rig_->radius = wheel_radius;
    aim_wheels();
    const btRaycastVehicle::btVehicleTuning tuning = Rig::tuning_of(*this);
    for (int i = 0; i < kSlots; ++i) {
        btWheelInfo& wheel = rig_->car.addWheel(
            rig_->in_body(mounts_[static_cast<std::size_t>(i)]), btVector3(0, -1, 0),
            // With the axle along -X the wheel rolls towards +Z and a positive
            // steering value turns it towards +X.
            btVector3(-1, 0, 0), suspension_rest_length, wheel_radius, tuning, !is_rear(i));
        wheel.m_rollInfluence = roll_influence;
    }
    dynamics->addAction(&rig_->car);
}

void VehicleController::unmount() {
    if (!rig_) return;
    rig_->dynamics->removeAction(&rig_->car);
    rig_.reset();
}

// ---- Driving ---------------------------------------------------------------------

void VehicleController::fixed_update() {
    if (rig_) {
        const Rigidbody* rb = rig_->rigidbody.get();
        if (!rb || rb->bullet_body() != rig_->body) unmount();
    }
    if (!rig_) mount();
    if (!rig_) return;
    // Game code may swap the models in the slots directly, or move the centre of mass.
    if (centre_of_mass() != rig_->com || aimed_at_ != models_in_slots()) {
        remember_wheel_models();
        aim_wheels();
    }
    if (!rig_->drivable()) return;
    drive(world().time().delta_time);
}

void VehicleController::drive(float dt) {
    btRaycastVehicle& car = rig_->car;
    const float speed = forward_speed();

    if (!input_from_driver) {
        const Input& axes = world().input();
        input = VehicleInput{};
        input.throttle = axis_value(axes, "Vertical");
        input.steer = axis_value(axes, "Horizontal");
        input.handbrake = axes.button("Jump");
        input.shift = axes.key(Key::Shift);
    }
    float pedal = 0.0f;
    float steer_target = 0.0f;
    float service_brake = 0.0f;
    handbrake_ = false;
    if (control) {
        pedal = std::isfinite(input.throttle) ? std::clamp(input.throttle, -1.0f, 1.0f) : 0.0f;
        steer_target = std::isfinite(input.steer) ? std::clamp(input.steer, -1.0f, 1.0f) : 0.0f;
        service_brake = std::isfinite(input.brake) ? std::clamp(input.brake, 0.0f, 1.0f) : 0.0f;
        handbrake_ = input.handbrake;
    }

    // Steering eases towards the stick, and the lock shrinks with speed so a
    // full push on a phone does not spin the car on the highway.
    steer_input_ = move_towards(steer_input_, steer_target, std::max(steer_speed, 0.0f) * dt);
    steer_angle_ = steer_input_ * steer_lock(speed);
    car.setSteeringValue(glm::radians(steer_angle_), kFrontLeft);
    car.setSteeringValue(glm::radians(steer_angle_), kFrontRight);

    const float engine_force = engine_torque / rig_->radius;  // [Units: N]
    const float brake_force = brake_torque / rig_->radius;    // [Units: N] per wheel
    float drive_force = 0.0f;
    float brake = brake_force * (control ? kCoastBrake : unattended_share());
    if (pedal > kPedalDeadZone) {
        if (speed < -kStandstill) {
            brake = brake_force * pedal;
        } else {
            drive_force = engine_force * pedal *
                          pull_curve(speed, max_speed, launch_pull, top_pull) *
                          top_speed_fade(speed, max_speed);
            reversing_ = false;
        }
    } else if (pedal < -kPedalDeadZone) {
        if (speed > kStandstill) {
            brake = brake_force * -pedal;
        } else {
            // Straight into reverse from a crawl, with the launch pull, so the
            // car backs out of a corner without a pause.
            drive_force = -engine_force * kReversePower * -pedal *
                          pull_curve(-speed, reverse_max_speed, launch_pull, top_pull) *
                          top_speed_fade(-speed, reverse_max_speed);
            reversing_ = true;
        }
    }
    if (speed > kStandstill) reversing_ = false;
    if (service_brake > 0.0f) {
        drive_force = 0.0f;
        brake = std::max(brake, brake_force * service_brake);
    }
    throttle_ = drive_force != 0.0f ? std::abs(pedal) : 0.0f;

    const float handbrake_force = handbrake_torque / rig_->radius;
    const float grip = tyre_grip();
    for (int i = 0; i < kSlots; ++i) {
        const bool locked = handbrake_ && is_rear(i);
        // Rear-wheel drive; the two rear wheels share the engine.
        const float wheel_drive = is_rear(i) && !locked ? drive_force * 0.5f : 0.0f;
        const float wheel_brake = locked ? std::max(brake, handbrake_force) : brake;
        car.applyEngineForce(wheel_drive, i);
        // Bullet's brake is the most impulse the wheel may take in one step;
        // nothing drags while the engine pulls.
        const float held = drive_force != 0.0f ? 0.0f : wheel_brake;
        car.setBrake(std::max(held, 0.0f) * dt, i);
        car.getWheelInfo(i).m_frictionSlip =
            locked ? grip * std::clamp(handbrake_grip, 0.0f, 1.0f) : grip;
    }

    hold_yaw(speed, dt);

    if (std::abs(pedal) > kPedalDeadZone || std::abs(steer_target) > kPedalDeadZone || handbrake_ ||
        service_brake > 0.0f) {
        rig_->body->activate();
    }
}

void VehicleController::hold_yaw(float speed, float dt) {
    if (!(yaw_hold > 0.0f)) return;
    btRaycastVehicle& car = rig_->car;
    int touching = 0;
    for (int i = 0; i < car.getNumWheels(); ++i) {
        if (car.getWheelInfo(i).m_raycastInfo.m_isInContact) ++touching;
    }
    if (touching < 3) return;  // airborne or on its side: leave it to physics
    const float wheelbase = std::max(mounts_[kFrontLeft].z - mounts_[kRearLeft].z, 0.5f);
    // The turn the front wheels ask for, a little more in a drift, and a
    // margin so small slides stay alive.
    const float asked = std::abs(speed / kKmhPerMs * std::tan(glm::radians(steer_angle_))) /
                        wheelbase * (handbrake_ ? kDriftYawShare : 1.0f);
    const float allowed = asked + kYawMargin;
    btRigidBody& body = *rig_->body;
    const btVector3 up = body.getCenterOfMassTransform().getBasis().getColumn(1);
    const btVector3 spin = body.getAngularVelocity();
    const float yaw = up.dot(spin);
    const float excess = std::abs(yaw) - allowed;
    if (excess <= 0.0f) return;
    const float cut = excess * std::min(yaw_hold * dt, 1.0f);
    body.setAngularVelocity(spin - up * (yaw > 0.0f ? cut : -cut));
}

void VehicleController::park(float dt) {
    btRaycastVehicle& car = rig_->car;
    const float grip = tyre_grip();
    const float brake = brake_torque / rig_->radius * unattended_share();
    handbrake_ = false;
    throttle_ = 0.0f;
    for (int i = 0; i < kSlots; ++i) {
        car.applyEngineForce(0.0f, i);
        car.setBrake(std::max(brake, 0.0f) * dt, i);
        car.getWheelInfo(i).m_frictionSlip = grip;
    }
}

float VehicleController::unattended_share() const {
    // Game code sets it at run time (a wreck brakes hard), past the checks at wake.
    return std::isfinite(unattended_brake) ? std::clamp(unattended_brake, 0.0f, 1.0f) : 0.0f;
}

float VehicleController::tyre_grip() const {
    // By the models in the slots, which the garage and the restart may set directly.
    const GameObject* in_use = front_left.get();
    const std::array<std::pair<const Handle<GameObject>*, float>, kWheelSetCount> sets{
        {{&set0_front_left, set0_grip},
         {&set1_front_left, set1_grip},
         {&set2_front_left, set2_grip}}};
    for (const auto& [model, grip] : sets) {
        if (in_use && model->get() == in_use && grip > 0.0f) return grip;
    }
    return friction_slip;
}

float VehicleController::steer_lock(float speed) const {
    const float falloff = steer_falloff_speed > 0.0f ? steer_falloff_speed : 80.0f;
    return max_steer_angle / (1.0f + std::abs(speed) / falloff);
}

float VehicleController::forward_speed() const {
    if (!rig_ || !rig_->drivable()) return 0.0f;
    const btRigidBody& body = *rig_->body;
    const btVector3 forward = body.getCenterOfMassTransform().getBasis().getColumn(2);
    return forward.dot(body.getLinearVelocity()) * kKmhPerMs;
}

btRaycastVehicle* VehicleController::bullet_vehicle() const { return rig_ ? &rig_->car : nullptr; }

// ---- Wheels ----------------------------------------------------------------------

std::array<Handle<GameObject>*, 4> VehicleController::slots() {
    return {&front_left, &front_right, &rear_left, &rear_right};
}

VehicleController::WheelSet VehicleController::wheel_set(int n) {
    switch (n) {
        case 0:
            return {{&set0_front_left, &set0_front_right, &set0_rear_left, &set0_rear_right},
                    &set0_extra_rear_wheels};
        case 1:
            return {{&set1_front_left, &set1_front_right, &set1_rear_left, &set1_rear_right},
                    &set1_extra_rear_wheels};
        default:
            return {{&set2_front_left, &set2_front_right, &set2_rear_left, &set2_rear_right},
                    &set2_extra_rear_wheels};
    }
}

std::array<const GameObject*, 4> VehicleController::models_in_slots() {
    std::array<const GameObject*, 4> models{};
    const auto active = slots();
    for (std::size_t i = 0; i < active.size(); ++i) models[i] = active[i]->get();
    return models;
}

void VehicleController::use_wheel_set(int n) {
    if (n < 0 || n >= kWheelSetCount) {
        log::write("VehicleController " + game_object().path() + ": no wheel set " +
                   std::to_string(n) + " (sets are 0 to " + std::to_string(kWheelSetCount - 1) +
                   "); the wheels stay as they are");
        return;
    }
    const WheelSet set = wheel_set(n);
    const auto active = slots();
    for (std::size_t i = 0; i < active.size(); ++i) *active[i] = *set.corners[i];
    extra_rear_wheels = *set.extra;
    remember_wheel_models();
    if (rig_) aim_wheels();
}

bool VehicleController::movable_model(const GameObject& model) const {
    // Moving the car itself, or an object it hangs under, would drag the car along.
    return &model != &game_object() && !transform().is_descendant_of(model.transform());
}

void VehicleController::remember_wheel_models() {
    auto remember = [this](const Handle<GameObject>& handle) {
        GameObject* model = handle.get();
        if (!model || !movable_model(*model)) return;
        for (const ModelRest& rest : rests_) {
            if (rest.model.get() == model) return;
        }
        const glm::quat to_car = glm::inverse(transform().rotation());
        rests_.push_back(
            ModelRest{handle, to_car * (model->transform().position() - transform().position()),
                      to_car * model->transform().rotation()});
    };
    for (Handle<GameObject>* slot : slots()) remember(*slot);
    for (const Handle<GameObject>& extra : extra_rear_wheels) remember(extra);
    for (int n = 0; n < kWheelSetCount; ++n) {
        const WheelSet set = wheel_set(n);
        for (Handle<GameObject>* corner : set.corners) remember(*corner);
        for (const Handle<GameObject>& extra : *set.extra) remember(extra);
    }
    // Forget models that are gone.
    std::erase_if(rests_, [](const ModelRest& rest) { return !rest.model; });
}

const VehicleController::ModelRest* VehicleController::rest_of(const GameObject& model) const {
    for (const ModelRest& rest : rests_) {
        if (rest.model.get() == &model) return &rest;
    }
    return nullptr;
}

glm::vec3 VehicleController::centre_of_mass() const {
    const Rigidbody* rb = rig_ ? rig_->rigidbody.get() : nullptr;
    if (!rb) return glm::vec3(0.0f);
    // The body sits at the centre of mass with the object's axes; the offset
    // scales with the object, as the collider shapes do.
    return rb->center_of_mass * transform().lossy_scale();
}

void VehicleController::aim_wheels() {
    // Each model marks its wheel's centre with the car resting on its
    // springs, so the mount sits the spring's rest length minus its sag above.
    const float sag =
        std::min(kGravity / (4.0f * suspension_stiffness), 0.9f * suspension_rest_length);
    const glm::vec3 above(0.0f, suspension_rest_length - sag, 0.0f);
    std::string missing;
    const auto active = slots();
    for (int i = 0; i < kSlots; ++i) {
        const std::size_t s = static_cast<std::size_t>(i);
        const GameObject* model = active[s]->get();
        const ModelRest* rest = model ? rest_of(*model) : nullptr;
        if (rest) {
            mounts_[s] = rest->position + above;
        } else {
            mounts_[s] = kDefaultCorners[s] + glm::vec3(0.0f, wheel_radius, 0.0f) + above;
            missing += missing.empty() ? kSlotNames[s] : std::string(", ") + kSlotNames[s];
        }
    }
    if (!missing.empty() && missing != said_missing_) {
        log::write("VehicleController " + game_object().path() + ": no usable wheel model in " +
                   missing + "; those wheels sit at a mid-size car's corners");
    }
    said_missing_ = missing;
    aimed_at_ = models_in_slots();
    if (!rig_) return;
    rig_->com = centre_of_mass();
    for (int i = 0; i < rig_->car.getNumWheels() && i < kSlots; ++i) {
        rig_->car.getWheelInfo(i).m_chassisConnectionPointCS =
            rig_->in_body(mounts_[static_cast<std::size_t>(i)]);
    }
}

void VehicleController::update() {
    if (rig_ && rig_->drivable()) place_wheel_models();
    show_on_screen_controls();
    fill_dashboard();
}

void VehicleController::place_wheel_models() {
    btRaycastVehicle& car = rig_->car;
    const glm::vec3 car_position = transform().position();
    const glm::quat car_rotation = transform().rotation();
    const auto active = slots();
    for (int i = 0; i < car.getNumWheels() && i < kSlots; ++i) {
        const std::size_t s = static_cast<std::size_t>(i);
        btWheelInfo& wheel = car.getWheelInfo(i);
        // Take the turn Bullet added since the last frame, keeping its angle small.
        const float turned = wheel.m_rotation;
        wheel.m_rotation = 0.0f;
        const bool locked = handbrake_ && is_rear(i);
        if (!locked && std::isfinite(turned)) spin_[s] = std::fmod(spin_[s] + turned, kTwoPi);

        GameObject* model = active[s]->get();
        const ModelRest* rest = model ? rest_of(*model) : nullptr;
        if (!rest) continue;
        const glm::vec3 centre =
            mounts_[s] - glm::vec3(0.0f, wheel.m_raycastInfo.m_suspensionLength, 0.0f);
        const glm::quat pose = glm::angleAxis(wheel.m_steering, glm::vec3(0, 1, 0)) *
                               glm::angleAxis(spin_[s], glm::vec3(1, 0, 0)) * rest->rotation;
        model->transform().set_position(car_position + car_rotation * centre);
        model->transform().set_rotation(car_rotation * pose);
    }
    for (const Handle<GameObject>& handle : extra_rear_wheels) {
        GameObject* model = handle.get();
        const ModelRest* rest = model ? rest_of(*model) : nullptr;
        if (!rest) continue;
        const glm::quat pose =
            glm::angleAxis(spin_[kRearLeft], glm::vec3(1, 0, 0)) * rest->rotation;
        model->transform().set_position(car_position + car_rotation * rest->position);
        model->transform().set_rotation(car_rotation * pose);
    }
}

// ---- Controls and dashboard ------------------------------------------------------

void VehicleController::show_on_screen_controls() {
    GameObject* panel = on_screen_controls.get();
    if (!panel) return;
    if (!movable_model(*panel)) {
        if (!said_bad_panel_) {
            log::write("VehicleController " + game_object().path() +
                       ": on_screen_controls is the car or holds it; it is left as it is");
            said_bad_panel_ = true;
        }
        return;
    }
    if (panel->active_self() != use_on_screen_controls) panel->set_active(use_on_screen_controls);
}

void VehicleController::fill_dashboard() {
    DashboardInputs* board = dashboard.get();
    if (!board) return;
    float speed = 0.0f;
    if (rig_ && rig_->drivable()) {
        // Over the ground: the springs leave the resting body a small upward
        // velocity between steps, which a speedometer must not show.
        const btRigidBody& body = *rig_->body;
        const btVector3 up = body.getCenterOfMassTransform().getBasis().getColumn(1);
        const btVector3 v = body.getLinearVelocity();
        speed = (v - up * up.dot(v)).length() * kKmhPerMs;
    }
    board->KMH = speed;
    float share = 0.0f;  // of the way through the current gear
    if (reversing_) {
        board->Gear = -1.0f;
        share = reverse_max_speed > 0.0f ? speed / reverse_max_speed : 0.0f;
    } else {
        const float band = max_speed > 0.0f ? max_speed / kGears : 1.0f;
        const int gear = std::clamp(static_cast<int>(speed / band), 0, kGears - 1);
        board->Gear = static_cast<float>(gear + 1);
        share = (speed - static_cast<float>(gear) * band) / band;
    }
    board->RPM = kIdleRpm + std::clamp(share, 0.0f, 1.0f) * (kRedlineRpm - kIdleRpm);
}

// ---- Checks ----------------------------------------------------------------------

void VehicleController::check_fields() {
    const std::string self = "VehicleController " + game_object().path();
    auto fix = [&self](float& value, bool ok, float fallback, const char* name, const char* rule) {
        if (ok) return;
        log::write(self + ": " + name + " " + number(value) + " " + rule + "; using " +
                   number(fallback));
        value = fallback;
    };
    auto positive = [&fix](float& value, float fallback, const char* name) {
        fix(value, std::isfinite(value) && value > 0.0f, fallback, name, "is not above 0");
    };
    auto share = [&fix](float& value, float fallback, const char* name) {
        fix(value, value >= 0.0f && value <= 1.0f, fallback, name, "is outside 0..1");
    };
    auto finite = [&fix](float& value, float fallback, const char* name) {
        fix(value, std::isfinite(value) && value >= 0.0f, fallback, name, "is not 0 or more");
    };
    const VehicleController defaults;
    positive(wheel_radius, defaults.wheel_radius, "wheel_radius");
    positive(suspension_rest_length, defaults.suspension_rest_length, "suspension_rest_length");
    positive(suspension_stiffness, defaults.suspension_stiffness, "suspension_stiffness");
    positive(max_speed, defaults.max_speed, "max_speed");
    positive(reverse_max_speed, defaults.reverse_max_speed, "reverse_max_speed");
    positive(steer_falloff_speed, defaults.steer_falloff_speed, "steer_falloff_speed");
    finite(suspension_compression, defaults.suspension_compression, "suspension_compression");
    finite(suspension_damping, defaults.suspension_damping, "suspension_damping");
    finite(friction_slip, defaults.friction_slip, "friction_slip");
    finite(set0_grip, defaults.set0_grip, "set0_grip");
    finite(set1_grip, defaults.set1_grip, "set1_grip");
    finite(set2_grip, defaults.set2_grip, "set2_grip");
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
