#pragma once

#include "platform/core/class_registry.h"

namespace engine {

// "Rigidbody", "BoxCollider", "SphereCollider", "CapsuleCollider" and "MeshCollider".
void register_physics_classes(ClassRegistry& registry);

}  // namespace engine
