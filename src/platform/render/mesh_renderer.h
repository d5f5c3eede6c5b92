#pragma once

#include <memory>
#include <vector>

#include "platform/core/class_registry.h"
#include "platform/core/component.h"
#include "platform/mesh/mesh.h"
#include "platform/render/material.h"

namespace engine {

class MeshFilter;
struct Mesh;
class Culling;

// Draws its object's MeshFilter mesh. Meshes have one sub-mesh, so slot 0 of
// `materials` is the one drawn; an empty list or a null slot draws with the
// default material.
class MeshRenderer final : public Component {
public:
    std::vector<std::shared_ptr<Material>> materials;

    static void describe(ClassBuilder<MeshRenderer>& c);

    // Slot 0: the shared material, or this renderer's own copy once
    // material_instance() made one; null when there is none.
    const Material* material() const;
    // This renderer's own copy of slot 0, put in its place so changes to it
    // show on this renderer only. Later calls return the same copy, until code
    // puts another material in slot 0.
    std::shared_ptr<Material> material_instance();
    void awake();
    void on_destroy();

    // Seen by any camera when the frame was last culled (cull_frame). A
    // headless run culls only watched renderers (update_watched_visibility):
    // code that reads visible() there calls watch_visibility() first, once.
    bool visible() const { return visible_; }
    void watch_visibility();
    bool watched() const { return watched_; }

private:
    friend class Culling;
    friend struct RenderScene;

    std::size_t slot_ = 0;  // in RenderScene::renderers
    std::shared_ptr<Material> instance_;
    bool visible_ = false;
    bool watched_ = false;
    bool reported_mesh_ = false;  // a missing or empty mesh is logged once
    // Where the last cull found the mesh, and its world box then.
    Handle<MeshFilter> filter_;
    const Mesh* bounds_mesh_ = nullptr;
    Bounds bounds_local_;
    std::uint32_t bounds_stamp_ = 0;
    bool bounds_valid_ = false;
    Bounds world_bounds_;
};

}  // namespace engine
