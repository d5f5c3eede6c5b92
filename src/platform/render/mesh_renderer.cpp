/*
 * Keeps a renderer listed in its world's render scene from awake() to on_destroy(), and hands out
 * the material in slot 0, shared or as a private copy made on demand.
 */
#include "platform/render/mesh_renderer.h"

#include "platform/render/render_scene.h"

namespace engine {

void MeshRenderer::describe(ClassBuilder<MeshRenderer>& c) {
    c.field("materials", &MeshRenderer::materials);
}

void MeshRenderer::awake() { render_scene(world()).add(this); }

void MeshRenderer::on_destroy() {
    RenderScene& scene = render_scene(world());
    scene.remove(this);
    // Undoes the one increment watch_visibility() made, so the scene's count matches the renderers
    // still watched.
    if (watched_) --scene.watched;
}

void MeshRenderer::watch_visibility() {
    if (watched_) return;
    watched_ = true;
    ++render_scene(world()).watched;
}

const Material* MeshRenderer::material() const {
    return materials.empty() ? nullptr : materials.front().get();
}

std::shared_ptr<Material> MeshRenderer::material_instance() {
    // Makes a null slot to hold the copy, which then starts from the default material.
    if (materials.empty()) materials.emplace_back();
    std::shared_ptr<Material>& slot = materials.front();
    if (instance_ && slot == instance_) return instance_;
    Material copy = slot ? *slot : default_material();
    copy.name += " (instance)";
    instance_ = std::make_shared<Material>(std::move(copy));
    slot = instance_;
    return instance_;
}

}  // namespace engine
