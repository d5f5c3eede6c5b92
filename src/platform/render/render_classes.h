#pragma once

#include "platform/core/class_registry.h"

namespace engine {

// "MeshFilter", "MeshRenderer", "Camera", "Light" and "RenderSettings".
void register_render_classes(ClassRegistry& registry);

}  // namespace engine
