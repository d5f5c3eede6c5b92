#pragma once

#include "platform/core/class_registry.h"

namespace engine {

// "MeshFilter".
void register_mesh_classes(ClassRegistry& registry);

}  // namespace engine
