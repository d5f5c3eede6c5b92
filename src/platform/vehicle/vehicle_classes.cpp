/*
 * Makes the vehicle components known to a class registry, each under a string equal to its C++
 * type name.
 */
#include "platform/vehicle/vehicle_classes.h"

#include "platform/vehicle/vehicle_audio.h"
#include "platform/vehicle/vehicle_controller.h"

namespace engine {

void register_vehicle_classes(ClassRegistry& registry) {
    registry.add<VehicleController>("VehicleController");
    registry.add<DashboardInputs>("DashboardInputs");
    registry.add<VehicleAudio>("VehicleAudio");
}

}  // namespace engine
