/*
 * Registers the traffic components under the class names that scene files use.
 */
#include "platform/traffic/traffic_classes.h"

#include "platform/traffic/traffic_driver.h"
#include "platform/traffic/traffic_lane.h"
#include "platform/traffic/traffic_light.h"
#include "platform/traffic/traffic_spawner.h"
#include "platform/traffic/vehicle_camera.h"

namespace engine {

// Call this before checking scenes or templates that use these classes, because an unknown class
// name refuses the file.
void register_traffic_classes(ClassRegistry& registry) {
    registry.add<TrafficLane>("TrafficLane");
    registry.add<TrafficLight>("TrafficLight");
    registry.add<TrafficDriver>("TrafficDriver");
    registry.add<TrafficSpawner>("TrafficSpawner");
    registry.add<VehicleCamera>("VehicleCamera");
}

}  // namespace engine
