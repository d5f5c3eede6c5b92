/*
 * Declares the one call that registers the character component classes.
 */
#pragma once

#include "platform/core/class_registry.h"

namespace engine {

void register_character_classes(ClassRegistry& registry);

}  // namespace engine
