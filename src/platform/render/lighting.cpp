/*
 * Enters lights and render settings into their world's render scene on awake and hands them to
 * RenderScene::leave on destroy, using the same list both times. The describe functions bind field
 * names to members, so renaming a string changes the name that is registered.
 */
#include "platform/render/lighting.h"

#include "platform/render/render_scene.h"

namespace engine {

void Light::awake() { render_scene(world()).lights.push_back(this); }
void Light::on_destroy() { RenderScene::leave(render_scene(world()).lights, this); }
void RenderSettings::awake() { render_scene(world()).settings.push_back(this); }
void RenderSettings::on_destroy() { RenderScene::leave(render_scene(world()).settings, this); }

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
