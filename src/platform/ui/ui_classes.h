#pragma once

#include "platform/core/class_registry.h"

namespace engine {

// The user-interface classes with their scene names: "Canvas", "UIRect",
// "UIImage", "UIText", "Button", "OnScreenJoystick", "OnScreenButton".
void register_ui_classes(ClassRegistry& registry);

}  // namespace engine
