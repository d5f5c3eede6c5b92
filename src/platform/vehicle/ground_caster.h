#pragma once

#include <BulletDynamics/Vehicle/btVehicleRaycaster.h>

#include "platform/physics/physics_queries.h"

namespace engine {

class PhysicsWorld;
class Rigidbody;

// The wheel rays of one car, handed to Bullet's vehicle: they see only what
// a tyre can stand on (no triggers, not the car itself) and hit boxes exactly
// (see QueryFilter::exact_boxes).
class GroundCaster final : public btVehicleRaycaster {
public:
    GroundCaster(PhysicsWorld& physics, const Rigidbody& car);

    void* castRay(const btVector3& from, const btVector3& to,
                  btVehicleRaycasterResult& result) override;

private:
    PhysicsWorld& physics_;
    QueryFilter filter_;
};

}  // namespace engine
