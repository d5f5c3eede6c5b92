/*
 * Declares the call that makes traffic components known to a registry.
 */
#pragma once

#include "platform/core/class_registry.h"

namespace engine {

void register_traffic_classes(ClassRegistry& registry);

}  // namespace engine
