/*
 * Makes the mesh component creatable by name through the class registry.
 */
#include "platform/mesh/mesh_classes.h"

#include "platform/mesh/mesh_filter.h"

namespace engine {

void register_mesh_classes(ClassRegistry& registry) { registry.add<MeshFilter>("MeshFilter"); }

}  // namespace engine
