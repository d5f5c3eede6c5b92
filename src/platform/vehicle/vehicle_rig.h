#pragma once

#include <BulletDynamics/Vehicle/btRaycastVehicle.h>

#include <array>
#include <glm/vec3.hpp>

#include "platform/core/handle.h"
#include "platform/vehicle/drive_model.h"
#include "platform/vehicle/ground_caster.h"

class btDiscreteDynamicsWorld;
class btRigidBody;

namespace engine {

class PhysicsWorld;
class Rigidbody;
class VehicleController;

// The Bullet side of a car: a raycast vehicle on the car's body, its wheel
// rays, and the commands of the drive model put onto its wheels. It joins the
// physics world when made and leaves it when destroyed.
class VehicleRig {
public:
    VehicleRig(VehicleController& owner, Rigidbody& rigidbody, btRigidBody& body,
               PhysicsWorld& physics);
    VehicleRig(const VehicleRig&) = delete;
    VehicleRig& operator=(const VehicleRig&) = delete;
    ~VehicleRig();

    // The Rigidbody still has this body, in the world, and dynamic.
    bool drivable() const;
    // Still the Bullet body of the Rigidbody it was made on.
    bool on_its_body() const;
    const Rigidbody* rigidbody() const { return rigidbody_.get(); }
    btRaycastVehicle& vehicle() { return car_; }
    // The body's origin in the car's frame (the centre of mass) the mounts are measured from.
    const glm::vec3& centre_of_mass() const { return com_; }
    // [Units: m] the radius the wheels were mounted with.
    float wheel_radius() const { return radius_; }

    // Adds the four wheels with their springs' tops at `mounts` (car's frame)
    // and starts driving with the physics world's steps.
    void mount_wheels(const std::array<glm::vec3, car::kSlots>& mounts);
    // Moves the springs' tops to `mounts`, the body's origin being at `com`.
    void aim(const glm::vec3& com, const std::array<glm::vec3, car::kSlots>& mounts);

    // [Units: km/h] along the car's forward axis: below zero rolling backwards.
    float forward_speed() const;
    // [Units: km/h] over the ground: what the car's up axis leaves of its velocity.
    float ground_speed() const;

    void steer(float angle_degrees);
    void command(const std::array<WheelCommand, car::kSlots>& wheels);
    // Takes `cut` (rad/s) off the body's spin about its up axis.
    void take_off_yaw(float cut);
    // Yaw rate about the car's up axis. [Units: rad/s]
    float yaw_rate() const;
    int wheels_on_ground() const;
    void wake();

private:
    // A raycast vehicle that skips steps while its body cannot be driven
    // (gone, out of the world, kinematic) and parks while nobody drives it.
    class Car final : public btRaycastVehicle {
    public:
        Car(const btVehicleTuning& tuning, btRigidBody& body, btVehicleRaycaster& raycaster,
            VehicleRig& rig)
            : btRaycastVehicle(tuning, &body, &raycaster), rig_(rig) {}

        void updateAction(btCollisionWorld*, btScalar step) override;

    private:
        VehicleRig& rig_;
    };

    static btRaycastVehicle::btVehicleTuning tuning_of(const VehicleController& c);
    void before_step(btScalar step);
    // A point of the car's frame (the object's origin and axes, metres) in the body's.
    btVector3 in_body(const glm::vec3& car_point) const;

    VehicleController& owner_;
    Handle<Rigidbody> rigidbody_;
    btRigidBody* body_;
    btDiscreteDynamicsWorld* dynamics_;
    glm::vec3 com_{0.0f};
    float radius_;
    GroundCaster caster_;
    Car car_;
};

}  // namespace engine
