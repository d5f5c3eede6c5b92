#pragma once

#include <glm/vec4.hpp>
#include <vector>

#include "platform/core/class_registry.h"
#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/render/mesh_renderer.h"

namespace game {

// On traffic car templates: paints each car with a colour drawn from a list,
// on its renderer's own copy of the material so other cars keep theirs.
class AIcar_randomcolor : public engine::Component {
public:
    engine::Handle<engine::MeshRenderer> thisRenderer;
    std::vector<glm::vec4> car_colors;  // red, green, blue, alpha

    static void describe(engine::ClassBuilder<AIcar_randomcolor>& c);

    void start();
};

}  // namespace game
