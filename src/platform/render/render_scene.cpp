#include "platform/render/render_scene.h"

#include "platform/core/world.h"

namespace engine {

RenderScene& render_scene(World& world) { return world.service<RenderScene>(); }

}  // namespace engine
