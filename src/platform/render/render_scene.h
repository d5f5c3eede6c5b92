#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

namespace engine {

class Camera;
class Light;
class MeshRenderer;
class RenderSettings;
class World;

// The render components of one world, flat, in the order they woke: culling
// walks these instead of the scene graph. Each class joins in awake() and
// leaves in on_destroy(). A World service: get it with render_scene(world).
struct RenderScene {
    explicit RenderScene(World&) {}

    // A renderer that goes leaves a null in its slot; compact() closes the
    // gaps, in order, before anything walks the list. Scenery combined at the
    // start drops thousands at once, which one erase each would make quadratic.
    std::vector<MeshRenderer*> renderers;
    std::size_t renderer_gaps = 0;
    std::vector<Camera*> cameras;
    std::vector<Light*> lights;
    std::vector<RenderSettings*> settings;
    int watched = 0;  // renderers whose visible() someone reads in a headless run

    void add(MeshRenderer* renderer);
    void remove(MeshRenderer* renderer);
    void compact();

    template <class T>
    static void leave(std::vector<T*>& list, T* item) {
        if (auto at = std::find(list.begin(), list.end(), item); at != list.end()) list.erase(at);
    }
};

RenderScene& render_scene(World& world);

}  // namespace engine
