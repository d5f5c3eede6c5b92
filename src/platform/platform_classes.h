#pragma once

#include "platform/core/class_registry.h"

namespace engine {

// Registers the engine's own component classes (controls, and later cameras,
// renderers, colliders, ...) so scene files can use them.
void register_platform_classes(ClassRegistry& registry);

}  // namespace engine
