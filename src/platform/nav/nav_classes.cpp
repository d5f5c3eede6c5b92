/*
 * Adds the navigation components to the registry under the names used here.
 */
#include "platform/nav/nav_classes.h"

#include "platform/nav/nav_agent.h"
#include "platform/nav/nav_surface.h"

namespace engine {

void register_nav_classes(ClassRegistry& registry) {
    registry.add<NavSurface>("NavSurface");
    registry.add<NavAgent>("NavAgent");
}

}  // namespace engine
