#pragma once

#include <array>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <string>
#include <vector>

#include "platform/core/handle.h"
#include "platform/vehicle/wheel_slots.h"

class btRaycastVehicle;

namespace engine {

class GameObject;
class Transform;
class VehicleController;

// Whether game code may move `model` for the car on `car`: not the car
// itself, nor an object it hangs under, which would drag the car along.
bool movable_model(const Transform& car, const GameObject& model);

// The wheel models of a car: where each sat when the car first saw it, where
// the springs meet the car because of them, and their poses each frame from
// Bullet's wheels.
class WheelPoses {
public:
    // The slots' handles in Bullet's wheel order, and those of wheel set n.
    static std::array<Handle<GameObject>*, car::kSlots> slots(VehicleController& car);
    static std::array<Handle<GameObject>*, car::kSlots> set_corners(VehicleController& car, int n);
    static std::vector<Handle<GameObject>>& set_extras(VehicleController& car, int n);

    // Learns the rest pose of every model the car names that it has not seen
    // yet, and forgets models that are gone.
    void remember(VehicleController& car);
    // The springs' tops from the models now in the slots; a slot without a
    // usable model gets a mid-size car's corner (logged once per change).
    void aim(VehicleController& car);
    // Whether the models in the slots are those aim() last saw.
    bool aimed_at_slots(VehicleController& car) const;
    // [Units: m] where each spring meets the car, car's frame.
    const std::array<glm::vec3, car::kSlots>& mounts() const { return mounts_; }

    // Places, steers and spins the models from Bullet's wheels; rear wheels
    // under the handbrake do not turn.
    void place(VehicleController& car, btRaycastVehicle& vehicle, bool handbrake);

private:
    // A wheel model's pose in the car's frame (the object's origin and axes)
    // before the car first moved it.
    struct ModelRest {
        Handle<GameObject> model;
        glm::vec3 position{0.0f};
        glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    };

    static std::array<const GameObject*, car::kSlots> models_in_slots(VehicleController& car);
    const ModelRest* rest_of(const GameObject& model) const;

    std::vector<ModelRest> rests_;
    std::array<glm::vec3, car::kSlots> mounts_{};
    std::array<float, car::kSlots> spin_{};                  // [Units: rad] each model's roll
    std::array<const GameObject*, car::kSlots> aimed_at_{};  // the models mounts_ come from
    std::string said_missing_;
};

}  // namespace engine
