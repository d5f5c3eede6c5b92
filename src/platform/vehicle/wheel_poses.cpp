/*
 * Turns the wheel models' resting poses into spring mounts, and Bullet's wheel state back into
 * model poses. remember() records each model's pose relative to the car, aim() derives mounts_
 * from the records of the models in the slots, and place() combines both with the roll kept in
 * spin_. They depend on each other in that order: a model without a record gets a default corner
 * from aim() and is left where it is by place(). After the slots change, aimed_at_slots() turns
 * false until aim() runs again.
 */
#include "platform/vehicle/wheel_poses.h"

#include <BulletDynamics/Vehicle/btRaycastVehicle.h>

#include <algorithm>
#include <cmath>

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/vehicle/vehicle_controller.h"

namespace engine {

using namespace car;
namespace {

constexpr float kTwoPi = 6.28318530718f;

// Where a wheel goes when its slot has no model: a mid-size car's corners.
constexpr std::array<glm::vec3, kSlots> kDefaultCorners{
    glm::vec3(-0.85f, 0.0f, 1.3f), glm::vec3(0.85f, 0.0f, 1.3f), glm::vec3(-0.85f, 0.0f, -1.3f),
    glm::vec3(0.85f, 0.0f, -1.3f)};

}  // namespace

bool movable_model(const Transform& car, const GameObject& model) {
    return &model != &car.game_object() && !car.is_descendant_of(model.transform());
}

std::array<Handle<GameObject>*, kSlots> WheelPoses::slots(VehicleController& car) {
    return {&car.front_left, &car.front_right, &car.rear_left, &car.rear_right};
}

std::array<Handle<GameObject>*, kSlots> WheelPoses::set_corners(VehicleController& car, int n) {
    switch (n) {
        case 0:
            return {&car.set0_front_left, &car.set0_front_right, &car.set0_rear_left,
                    &car.set0_rear_right};
        case 1:
            return {&car.set1_front_left, &car.set1_front_right, &car.set1_rear_left,
                    &car.set1_rear_right};
        // Any n other than 0 or 1 lands on set 2, so the caller has to check the range.
        default:
            return {&car.set2_front_left, &car.set2_front_right, &car.set2_rear_left,
                    &car.set2_rear_right};
    }
}

std::vector<Handle<GameObject>>& WheelPoses::set_extras(VehicleController& car, int n) {
    switch (n) {
        case 0:
            return car.set0_extra_rear_wheels;
        case 1:
            return car.set1_extra_rear_wheels;
        default:
            return car.set2_extra_rear_wheels;
    }
}

std::array<const GameObject*, kSlots> WheelPoses::models_in_slots(VehicleController& car) {
    std::array<const GameObject*, kSlots> models{};
    const auto active = slots(car);
    for (std::size_t i = 0; i < active.size(); ++i) models[i] = active[i]->get();
    return models;
}

bool WheelPoses::aimed_at_slots(VehicleController& car) const {
    // Compares addresses without dereferencing the remembered ones. An empty slot counts as null,
    // so filling or emptying a slot also shows as a change.
    return aimed_at_ == models_in_slots(car);
}

void WheelPoses::remember(VehicleController& car) {
    const Transform& at = car.transform();
    auto remember = [this, &at](const Handle<GameObject>& handle) {
        GameObject* model = handle.get();
        if (!model || !movable_model(at, *model)) return;
        // The first recorded pose wins. place() may have moved the model since, and recording it
        // again would take a steered, spun pose for its rest pose. This also keeps one record for
        // a model named both in a slot and in a set.
        for (const ModelRest& rest : rests_) {
            if (rest.model.get() == model) return;
        }
        // Undoes the car's rotation so the record holds wherever the car stands. For a car at (10,
        // 0, 0) facing +X, a model at (11.3, 0, -0.85) is stored as (0.85, 0, 1.3): right and
        // ahead.
        const glm::quat to_car = glm::inverse(at.rotation());
        rests_.push_back(ModelRest{handle, to_car * (model->transform().position() - at.position()),
                                   to_car * model->transform().rotation()});
    };
    for (Handle<GameObject>* slot : slots(car)) remember(*slot);
    for (const Handle<GameObject>& extra : car.extra_rear_wheels) remember(extra);
    for (int n = 0; n < VehicleController::kWheelSetCount; ++n) {
        for (Handle<GameObject>* corner : set_corners(car, n)) remember(*corner);
        for (const Handle<GameObject>& extra : set_extras(car, n)) remember(extra);
    }
    // Forget models that are gone.
    std::erase_if(rests_, [](const ModelRest& rest) { return !rest.model; });
}

// The pointer is good only until the next remember(), which may grow or shrink rests_.
const WheelPoses::ModelRest* WheelPoses::rest_of(const GameObject& model) const {
    for (const ModelRest& rest : rests_) {
        if (rest.model.get() == &model) return &rest;
    }
    return nullptr;
}

void WheelPoses::aim(VehicleController& car) {
    // Each model marks its wheel's centre with the car resting on its
    // springs, so the mount sits the spring's rest length minus its sag above.
    const float sag =
        std::min(kGravity / (4.0f * car.suspension_stiffness), 0.9f * car.suspension_rest_length);
    // Stiffness is per kg of car, so the mass cancels out of the sag. With stiffness 30 and rest
    // length 0.3 it is about 9.8 / 120 = 0.08 m, putting the mount 0.22 m above the wheel's
    // centre. The 0.9 cap keeps the mount above the centre even on very soft springs.
    const glm::vec3 above(0.0f, car.suspension_rest_length - sag, 0.0f);
    std::string missing;
    const auto active = slots(car);
    for (int i = 0; i < kSlots; ++i) {
        const std::size_t s = static_cast<std::size_t>(i);
        const GameObject* model = active[s]->get();
        const ModelRest* rest = model ? rest_of(*model) : nullptr;
        if (rest) {
            mounts_[s] = rest->position + above;
        } else {
            // The corners lie at the height of the car's origin, so the radius lifts the wheel's
            // centre until the tyre's bottom is level with that origin.
            mounts_[s] = kDefaultCorners[s] + glm::vec3(0.0f, car.wheel_radius, 0.0f) + above;
            missing += missing.empty() ? kSlotNames[s] : std::string(", ") + kSlotNames[s];
        }
    }
    if (!missing.empty() && missing != said_missing_) {
        log::write("VehicleController " + car.game_object().path() + ": no usable wheel model in " +
                   missing + "; those wheels sit at a mid-size car's corners");
    }
    // Stored even when empty, so a slot that is filled and later loses its model is logged again.
    said_missing_ = missing;
    aimed_at_ = models_in_slots(car);
}

void WheelPoses::place(VehicleController& car, btRaycastVehicle& vehicle, bool handbrake) {
    const glm::vec3 car_position = car.transform().position();
    const glm::quat car_rotation = car.transform().rotation();
    const auto active = slots(car);
    for (int i = 0; i < vehicle.getNumWheels() && i < kSlots; ++i) {
        const std::size_t s = static_cast<std::size_t>(i);
        btWheelInfo& wheel = vehicle.getWheelInfo(i);
        // Take the turn Bullet added since the last frame, keeping its angle small.
        const float turned = wheel.m_rotation;
        wheel.m_rotation = 0.0f;
        const bool locked = handbrake && is_rear(i);
        // A locked wheel's turn is dropped, not saved up, so it does not jump on release. The
        // finite check matters because one NaN would stay in spin_ for good. The remainder keeps
        // the angle small: 6.2 + 0.3 becomes about 0.22.
        if (!locked && std::isfinite(turned)) spin_[s] = std::fmod(spin_[s] + turned, kTwoPi);

        GameObject* model = active[s]->get();
        const ModelRest* rest = model ? rest_of(*model) : nullptr;
        if (!rest) continue;
        // The wheel hangs below its mount by the spring's present length; at the length aim()
        // assumed for rest, this gives back the recorded position.
        const glm::vec3 centre =
            mounts_[s] - glm::vec3(0.0f, wheel.m_raycastInfo.m_suspensionLength, 0.0f);
        // Applied right to left: rest pose, roll about the axle, then steering. Steering last
        // turns the axle with the wheel; the other order would roll a steered wheel about the
        // car's own X axis.
        const glm::quat pose = glm::angleAxis(wheel.m_steering, glm::vec3(0, 1, 0)) *
                               glm::angleAxis(spin_[s], glm::vec3(1, 0, 0)) * rest->rotation;
        model->transform().set_position(car_position + car_rotation * centre);
        model->transform().set_rotation(car_rotation * pose);
    }
    // These have no Bullet wheel of their own: they keep their recorded place, without spring
    // travel, and copy the rear left roll, so the handbrake stops them too.
    for (const Handle<GameObject>& handle : car.extra_rear_wheels) {
        GameObject* model = handle.get();
        const ModelRest* rest = model ? rest_of(*model) : nullptr;
        if (!rest) continue;
        const glm::quat pose =
            glm::angleAxis(spin_[kRearLeft], glm::vec3(1, 0, 0)) * rest->rotation;
        model->transform().set_position(car_position + car_rotation * rest->position);
        model->transform().set_rotation(car_rotation * pose);
    }
}

}  // namespace engine
