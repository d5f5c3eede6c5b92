#pragma once

#include "platform/core/class_registry.h"

namespace engine {

// "Animator".
void register_animation_classes(ClassRegistry& registry);

}  // namespace engine
