/*
 * Keeps the renderer list cheap to change: each renderer remembers its index in slot_, so a
 * removal nulls one entry without a search, and compact() later closes the gaps and rewrites the
 * indices.
 */
#include "platform/render/render_scene.h"

#include "platform/core/world.h"
#include "platform/render/mesh_renderer.h"

namespace engine {

RenderScene& render_scene(World& world) { return world.service<RenderScene>(); }

void RenderScene::add(MeshRenderer* renderer) {
    renderer->slot_ = renderers.size();
    renderers.push_back(renderer);
}

void RenderScene::remove(MeshRenderer* renderer) {
    // A renderer already removed fails this test, so its gap is not counted twice.
    if (renderer->slot_ >= renderers.size() || renderers[renderer->slot_] != renderer) return;
    renderers[renderer->slot_] = nullptr;
    ++renderer_gaps;
}

void RenderScene::compact() {
    if (renderer_gaps == 0) return;
    std::size_t kept = 0;
    for (MeshRenderer* renderer : renderers) {
        if (!renderer) continue;
        renderer->slot_ = kept;
        renderers[kept++] = renderer;
    }
    renderers.resize(kept);
    renderer_gaps = 0;
}

}  // namespace engine
