/*
 * Runs a car's raycast vehicle inside Bullet's step and converts between the car's frame and the
 * body's. The constructor only configures the vehicle; mount_wheels() adds the wheels and
 * registers the action. From then on each physics step enters Car::updateAction(), which sets the
 * spring force limits, parks the car if its controller is not running, and lets Bullet cast the
 * rays and apply the forces. Steering, engine force and brake stay on a wheel until the next
 * command replaces them. Mount points are stored relative to com_, which aim() sets.
 */
#include "platform/vehicle/vehicle_rig.h"

#include <btBulletDynamicsCommon.h>

#include "platform/physics/bullet_math.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/vehicle/vehicle_controller.h"

namespace engine {

using namespace car;
namespace {

constexpr float kSuspensionReserve = 2.0f;  // a spring carries at most twice the car's weight

}  // namespace

VehicleRig::VehicleRig(VehicleController& owner, Rigidbody& rigidbody, btRigidBody& body,
                       PhysicsWorld& physics)
    : owner_(owner),
      rigidbody_(rigidbody.handle_as<Rigidbody>()),
      body_(&body),
      dynamics_(physics.bullet()),
      radius_(owner.wheel_radius),
      caster_(physics, rigidbody),
      car_(tuning_of(owner), body, caster_, *this) {
    car_.setCoordinateSystem(0, 1, 2);  // +X right, +Y up, +Z forward
}

// This body runs before the members are destroyed, so the world drops its pointer to car_ while
// car_ still exists.
VehicleRig::~VehicleRig() { dynamics_->removeAction(&car_); }

btRaycastVehicle::btVehicleTuning VehicleRig::tuning_of(const VehicleController& c) {
    btRaycastVehicle::btVehicleTuning t;
    t.m_suspensionStiffness = c.suspension_stiffness;
    t.m_suspensionCompression = c.suspension_compression;
    t.m_suspensionDamping = c.suspension_damping;
    // The wheel may rise all the way to its mount; the body's collider takes over there.
    t.m_maxSuspensionTravelCm = c.suspension_rest_length * 100.0f;
    // A starting value only: command() overwrites the grip of each wheel.
    t.m_frictionSlip = c.friction_slip;
    t.m_maxSuspensionForce = BT_LARGE_FLOAT;  // set from the body's mass every step
    return t;
}

void VehicleRig::mount_wheels(const std::array<glm::vec3, kSlots>& mounts) {
    const btRaycastVehicle::btVehicleTuning tuning = tuning_of(owner_);
    for (int i = 0; i < kSlots; ++i) {
        btWheelInfo& wheel =
            car_.addWheel(in_body(mounts[static_cast<std::size_t>(i)]), btVector3(0, -1, 0),
                          // With the axle along -X the wheel rolls towards +Z and a positive
                          // steering value turns it towards +X.
                          btVector3(-1, 0, 0), owner_.suspension_rest_length, owner_.wheel_radius,
                          tuning, !is_rear(i));
        wheel.m_rollInfluence = owner_.roll_influence;
    }
    dynamics_->addAction(&car_);
}

// com_ has to be stored first because in_body() subtracts it. Called before mount_wheels(), this
// finds no wheels and just sets the origin the mounts will be measured from.
void VehicleRig::aim(const glm::vec3& com, const std::array<glm::vec3, kSlots>& mounts) {
    com_ = com;
    for (int i = 0; i < car_.getNumWheels() && i < kSlots; ++i) {
        car_.getWheelInfo(i).m_chassisConnectionPointCS =
            in_body(mounts[static_cast<std::size_t>(i)]);
    }
}

void VehicleRig::Car::updateAction(btCollisionWorld*, btScalar step) {
    if (!rig_.drivable()) return;
    // Must precede updateVehicle(), which uses the force limits and any parking brakes set here in
    // the same step.
    rig_.before_step(step);
    updateVehicle(step);
}

// body_ is only compared, not dereferenced, so this still answers correctly after the Rigidbody
// has dropped or replaced its body.
bool VehicleRig::on_its_body() const {
    const Rigidbody* rb = rigidbody_.get();
    return rb && rb->bullet_body() == body_;
}

bool VehicleRig::drivable() const {
    // on_its_body() comes first so that a stale body_ is not dereferenced; the inverse mass test
    // below keeps before_step() from dividing by zero.
    return on_its_body() && body_->isInWorld() && !body_->isStaticOrKinematicObject() &&
           body_->getInvMass() > 0.0f;
}

void VehicleRig::before_step(btScalar step) {
    // Worked out anew each step, so a change of mass takes effect at once. An inverse mass of
    // 1/1200 gives 1200 times kGravity, and each spring may carry twice that.
    const btScalar weight = kGravity / body_->getInvMass();
    for (int i = 0; i < car_.getNumWheels(); ++i) {
        car_.getWheelInfo(i).m_maxSuspensionForce = weight * kSuspensionReserve;
    }
    // fixed_update sets the pedals while the controller runs; otherwise it is parked.
    if (!owner_.active_and_enabled()) owner_.park(step);
}

btVector3 VehicleRig::in_body(const glm::vec3& car_point) const { return to_bt(car_point - com_); }

float VehicleRig::forward_speed() const {
    const btVector3 forward = body_->getCenterOfMassTransform().getBasis().getColumn(2);
    return forward.dot(body_->getLinearVelocity()) * kKmhPerMs;
}

float VehicleRig::ground_speed() const {
    // The springs leave the resting body a small upward velocity between
    // steps, which a speedometer must not show.
    const btVector3 up = body_->getCenterOfMassTransform().getBasis().getColumn(1);
    // Removing the part along the up axis leaves sideways sliding in: on a level car (3, 0.1, 4)
    // m/s gives 5 m/s, or 18 km/h. The result has no sign.
    const btVector3 v = body_->getLinearVelocity();
    return (v - up * up.dot(v)).length() * kKmhPerMs;
}

void VehicleRig::steer(float angle_degrees) {
    car_.setSteeringValue(glm::radians(angle_degrees), kFrontLeft);
    car_.setSteeringValue(glm::radians(angle_degrees), kFrontRight);
}

// Needs all four wheels mounted, since it indexes them without asking how many there are.
void VehicleRig::command(const std::array<WheelCommand, kSlots>& wheels) {
    for (int i = 0; i < kSlots; ++i) {
        const WheelCommand& wheel = wheels[static_cast<std::size_t>(i)];
        car_.applyEngineForce(wheel.engine_force, i);
        car_.setBrake(wheel.brake, i);
        car_.getWheelInfo(i).m_frictionSlip = wheel.friction_slip;
    }
}

int VehicleRig::wheels_on_ground() const {
    int touching = 0;
    for (int i = 0; i < car_.getNumWheels(); ++i) {
        if (car_.getWheelInfo(i).m_raycastInfo.m_isInContact) ++touching;
    }
    return touching;
}

float VehicleRig::yaw_rate() const {
    const btVector3 up = body_->getCenterOfMassTransform().getBasis().getColumn(1);
    return up.dot(body_->getAngularVelocity());
}

// Pitch and roll rates are kept. `cut` carries the sign of the spin it reduces: 0.5 turns a yaw
// rate of 2.0 into 1.5, but -2.0 into -2.5.
void VehicleRig::take_off_yaw(float cut) {
    const btVector3 up = body_->getCenterOfMassTransform().getBasis().getColumn(1);
    const btVector3 spin = body_->getAngularVelocity();
    body_->setAngularVelocity(spin - up * cut);
}

void VehicleRig::wake() { body_->activate(); }

}  // namespace engine
