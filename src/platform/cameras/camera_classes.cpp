/*
 * Registers both camera components under string names, which are separate from the C++ type names.
 */
#include "platform/cameras/camera_classes.h"

#include "platform/cameras/follow_camera.h"
#include "platform/cameras/orbit_camera.h"

namespace engine {

void register_camera_classes(ClassRegistry& registry) {
    registry.add<FollowCamera>("FollowCamera");
    registry.add<OrbitCamera>("OrbitCamera");
}

}  // namespace engine
