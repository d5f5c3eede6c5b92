#pragma once

#include "platform/core/class_registry.h"

namespace engine {

// "FollowCamera" and "OrbitCamera".
void register_camera_classes(ClassRegistry& registry);

}  // namespace engine
