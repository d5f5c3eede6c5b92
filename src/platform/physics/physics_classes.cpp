/*
 * Registers Rigidbody and the four concrete colliders under their C++ names; Collider itself is
 * abstract and so is not among them.
 */
#include "platform/physics/physics_classes.h"

#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"

namespace engine {

void register_physics_classes(ClassRegistry& registry) {
    registry.add<Rigidbody>("Rigidbody");
    registry.add<BoxCollider>("BoxCollider");
    registry.add<SphereCollider>("SphereCollider");
    registry.add<CapsuleCollider>("CapsuleCollider");
    registry.add<MeshCollider>("MeshCollider");
}

}  // namespace engine
