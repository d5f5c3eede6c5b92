/*
 * Enters the render components into the class registry, each under a string equal to its type's
 * name, with MeshRenderer first and RenderSettings last.
 */
#include "platform/render/render_classes.h"

#include "platform/render/camera.h"
#include "platform/render/lighting.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_burst.h"

namespace engine {

void register_render_classes(ClassRegistry& registry) {
    registry.add<MeshRenderer>("MeshRenderer");
    registry.add<ParticleBurst>("ParticleBurst");
    registry.add<Camera>("Camera");
    registry.add<Light>("Light");
    registry.add<RenderSettings>("RenderSettings");
}

}  // namespace engine
