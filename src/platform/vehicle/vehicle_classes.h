#pragma once

#include "platform/core/class_registry.h"

namespace engine {

// "VehicleController" and "DashboardInputs".
void register_vehicle_classes(ClassRegistry& registry);

}  // namespace engine
