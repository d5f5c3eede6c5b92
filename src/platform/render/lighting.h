#pragma once

#include <glm/vec3.hpp>

#include "platform/core/class_registry.h"
#include "platform/core/component.h"

namespace engine {

// A directional light, like the sun: it shines along its object's forward
// axis. The first enabled one in the scene lights it.
class Light final : public Component {
public:
    glm::vec3 color{1.0f, 0.96f, 0.88f};
    float intensity = 1.0f;

    static void describe(ClassBuilder<Light>& c);
    void awake();
    void on_destroy();
};

// The scene's ambient light and distance fog; one per scene (the first
// enabled one counts). A scene without one gets these defaults. Fog is linear
// from fog_start to fog_end, and off while fog_end is not past fog_start.
class RenderSettings final : public Component {
public:
    glm::vec3 ambient_color{0.42f, 0.45f, 0.5f};
    glm::vec3 fog_color{0.52f, 0.68f, 0.85f};
    float fog_start = 0.0f;  // [Units: m]
    float fog_end = 0.0f;    // [Units: m]

    static void describe(ClassBuilder<RenderSettings>& c);
    void awake();
    void on_destroy();

    bool fog() const { return fog_end > fog_start; }
};

}  // namespace engine
