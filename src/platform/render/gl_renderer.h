#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <unordered_map>

#include "platform/core/world.h"
#include "platform/render/graphics_quality.h"
#include "platform/render/msaa_target.h"
#include "platform/render/shadow_map.h"
#include "platform/render/sky.h"
#include "platform/render/visibility.h"

namespace engine {

// What the last drawn frame cost.
struct RenderStats {
    int draw_calls = 0;
    long triangles = 0;
};

// Draws a world's cameras with OpenGL 3.3 core (WebGL 2 in the browser) into
// the default framebuffer: lit in linear light with sRGB output, a sky where
// the scene has fog, and at MEDIUM and HIGH sun shadows and multisampling.
// Create it once a context is current and destroy it while that context is
// still current; nothing else in the engine touches GL for the scene.
class GlRenderer {
public:
    GlRenderer();
    ~GlRenderer();
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    // False when the shader did not build (logged); drawing then only clears.
    bool ready() const { return programs_[0].id != 0; }

    // LOW until set; takes effect with the next frame drawn. A level whose
    // shader does not build draws as LOW.
    void set_quality(GraphicsQuality quality) { quality_ = quality; }
    GraphicsQuality quality() const { return quality_; }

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
    void draw_shadow_map(const CameraView& view);
    void set_winding(const glm::mat4& model);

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
        int shadow_matrix = -1;
        int shadow_offset = -1;
        int shadow_map = -1;
        int shadow_texel_fade = -1;
        int shadow_distance = -1;
    };
    struct Program {
        unsigned int id = 0;
        bool tried = false;  // built once, or found not to build
        Uniforms uniforms;
    };
    // By quality: LOW's is built at once, the others when first wanted.
    Program& program_for(GraphicsQuality quality);
    Program programs_[3];
    const Uniforms* uniforms_ = nullptr;  // the frame's program's
    GraphicsQuality quality_ = GraphicsQuality::low;
    ShadowMap shadow_map_;
    MsaaTarget msaa_;
    Sky sky_;
    bool front_clockwise_ = true;
    std::unordered_map<const Mesh*, GpuMesh> meshes_;
    RenderStats stats_;
};

}  // namespace engine
