#pragma once

#include "platform/core/class_registry.h"

namespace engine {

// "MeshRenderer", "ParticleBurst", "Camera", "Light" and "RenderSettings".
void register_render_classes(ClassRegistry& registry);

}  // namespace engine
