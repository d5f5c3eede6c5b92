#include "platform/render/lighting.h"

namespace engine {

void Light::describe(ClassBuilder<Light>& c) {
    c.field("color", &Light::color).field("intensity", &Light::intensity);
}

void RenderSettings::describe(ClassBuilder<RenderSettings>& c) {
    c.field("ambient_color", &RenderSettings::ambient_color)
        .field("fog_color", &RenderSettings::fog_color)
        .field("fog_start", &RenderSettings::fog_start)
        .field("fog_end", &RenderSettings::fog_end);
}

}  // namespace engine
