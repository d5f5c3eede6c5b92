/*
 * Gives an object's mesh a random colour from its list once, at start.
 */
#include "vehicle/aicar_randomcolor.h"

#include "platform/core/game_object.h"
#include "platform/core/world.h"

namespace game {

void AIcar_randomcolor::describe(engine::ClassBuilder<AIcar_randomcolor>& c) {
    c.field("thisRenderer", &AIcar_randomcolor::thisRenderer)
        .field("car_colors", &AIcar_randomcolor::car_colors);
}

void AIcar_randomcolor::start() {
    engine::MeshRenderer* renderer = get_component<engine::MeshRenderer>();
    // Replaces any handle set beforehand with the renderer found on this object, or with an empty
    // one.
    thisRenderer = renderer ? renderer->handle_as<engine::MeshRenderer>()
                            : engine::Handle<engine::MeshRenderer>();
    // An empty list has no valid index to draw, so the material keeps its colour.
    if (!thisRenderer || car_colors.empty()) return;
    // Every entry of the list can come up, the last one included.
    const int count = static_cast<int>(car_colors.size());
    const int index = world().random().range(0, count);
    thisRenderer->material_instance()->color = car_colors[static_cast<std::size_t>(index)];
}

}  // namespace game
