#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <unordered_map>

#include "platform/core/world.h"
#include "platform/render/visibility.h"

namespace engine {

// What the last drawn frame cost.
struct RenderStats {
    int draw_calls = 0;
    long triangles = 0;
};

// Draws a world's cameras with OpenGL 3.3 core into the default framebuffer.
// Create it once a context is current and destroy it while that context is
// still current; nothing else in the engine touches GL for the scene.
class GlRenderer {
public:
    GlRenderer();
    ~GlRenderer();
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    // False when the shader did not build (logged); drawing then only clears.
    bool ready() const { return program_ != 0; }

    // Culls the world (cull_frame) and draws it, the viewport covering
    // world.screen(). Returns what was culled, for callers that want it;
    // valid until the next call.
    const FrameView& render(World& world);
    // Draws an already culled frame into a `width` x `height` viewport: every
    // camera in order, each clearing to its background colour first.
    void draw(const FrameView& frame, int width, int height);

    const RenderStats& stats() const { return stats_; }
    // Meshes whose GPU copies are held; a copy goes once its mesh has gone.
    std::size_t uploaded_mesh_count() const { return meshes_.size(); }

    // Writes the framebuffer's bottom-left `width` x `height` pixels to a PNG
    // (top row first); false, logged, when it cannot.
    bool save_screenshot(const std::filesystem::path& file, int width, int height) const;

private:
    FrameView frame_;  // the last cull, its lists kept for the next
    struct GpuMesh {
        std::weak_ptr<const Mesh> source;
        std::uint32_t revision = 0;
        unsigned int vertex_array = 0;
        unsigned int vertex_buffer = 0;
        unsigned int index_buffer = 0;
        int index_count = 0;
        bool drawable = false;  // false: the mesh could not be uploaded (logged once)
    };

    const GpuMesh* upload(const std::shared_ptr<const Mesh>& mesh);
    static void release(GpuMesh& gpu);
    void release_gone_meshes();
    void draw_item(const DrawItem& item);

    unsigned int program_ = 0;
    struct Uniforms {
        int model = -1;
        int normal_matrix = -1;
        int view_projection = -1;
        int color = -1;
        int surface = -1;
        int ambient = -1;
        int light_direction = -1;
        int light_color = -1;
        int camera_position = -1;
        int fog_color = -1;
        int fog_range = -1;
    } uniforms_;
    bool front_clockwise_ = true;
    std::unordered_map<const Mesh*, GpuMesh> meshes_;
    RenderStats stats_;
};

}  // namespace engine
