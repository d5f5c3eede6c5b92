/*
 * Draws a culled frame with OpenGL: for each camera an optional shadow map, the opaque items, the
 * sky, then the transparent items. render() culls the world into frame_ and passes it to draw(),
 * which settles the quality level, the GL state and the scene uniforms before it goes through the
 * cameras. Items and shadow casters take their buffers from upload(), which caches them by mesh
 * address. uniforms_ and front_clockwise_ carry state from draw() to the per-item methods, so
 * draw() sets both first. All of it needs the GL context current.
 */
#include "platform/render/gl_renderer.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/core/log.h"
#include "platform/render/camera.h"
#include "platform/render/gl_api.h"
#include "platform/render/gl_program.h"

// The PNG writer is compiled static to this file, so no other user of stb clashes with it.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#pragma GCC diagnostic ignored "-Wpedantic"
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
#pragma GCC diagnostic pop

namespace engine {
namespace {

// Has no version line because link_program() puts one in front. Locations 0 and 1 are the
// attribute slots upload() fills. The normal matrix can change a normal's length, so the shadow
// offset normalizes it first; otherwise a scaled object would be looked up at the wrong distance
// from its surface.
constexpr const char* kVertexShader = R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;

uniform mat4 u_model;
uniform mat3 u_normal_matrix;
uniform mat4 u_view_projection;

out vec3 v_world_position;
out vec3 v_normal;
#ifdef SHADOWS
uniform mat4 u_shadow_matrix;  // world to the shadow map's 0..1 texture space
uniform float u_shadow_offset;  // [m] along the normal, past the map's texel steps
out vec4 v_shadow;
#endif

void main() {
    vec4 world = u_model * vec4(a_position, 1.0);
    v_world_position = world.xyz;
    v_normal = u_normal_matrix * a_normal;
#ifdef SHADOWS
    // Looked up a little off the surface, so a face never shadows itself.
    v_shadow = u_shadow_matrix * vec4(world.xyz + normalize(v_normal) * u_shadow_offset, 1.0);
#endif
    gl_Position = u_view_projection * world;
}
)";

// Colours (materials, the facade's panes) are sRGB; light and ambient are
// linear intensities. With LINEAR_LIGHT (above LOW) lighting adds up in linear
// light, the fog colour comes linear and the output is sRGB, the curve taken
// as a square and its root (pow() per pixel costs a software rasteriser a
// tenth more); LOW lights the sRGB colours directly, at its old cost.
constexpr const char* kFragmentShader = R"(
precision highp float;

in vec3 v_world_position;
in vec3 v_normal;

uniform vec4 u_color;
uniform vec3 u_surface;  // specular, emission, facade
uniform vec3 u_ambient;
uniform vec3 u_light_direction;  // towards the light
uniform vec3 u_light_color;
uniform vec3 u_camera_position;
uniform vec3 u_fog_color;  // linear with LINEAR_LIGHT
uniform vec3 u_fog_range;  // start, end, 1 when fog is on

#ifdef SHADOWS
in vec4 v_shadow;
uniform highp sampler2DShadow u_shadow_map;
uniform vec2 u_shadow_texel_fade;  // one texel in texture space; the fade-out length [m]
uniform float u_shadow_distance;
#endif

out vec4 o_color;

#ifdef LINEAR_LIGHT
vec3 to_linear(vec3 c) { return c * c; }
vec3 to_screen(vec3 c) { return sqrt(c); }
#else
vec3 to_linear(vec3 c) { return c; }
vec3 to_screen(vec3 c) { return c; }
#endif

// A facade's upright face: a window every 3 m across and a floor every 3.2 m,
// from the first floor up; some panes lit from inside.
vec3 facade(vec3 wall, vec3 p, vec3 n, out float glass) {
    float across = abs(n.x) > abs(n.z) ? p.z : p.x;
    vec2 at = vec2(across / 3.0, p.y / 3.2);
    vec2 cell = fract(at);
    glass = step(0.22, cell.x) * step(cell.x, 0.78) * step(0.3, cell.y) * step(cell.y, 0.86) *
            step(3.0, p.y);
    vec2 id = floor(at);
    float lit = fract(sin(dot(id, vec2(12.9898, 78.233))) * 43758.5453);
    vec3 pane = lit > 0.8 ? vec3(0.85, 0.78, 0.55) : vec3(0.16, 0.2, 0.26) + 0.1 * lit;
    return mix(wall, pane, glass);
}

#ifdef SHADOWS
// The share of the sun reaching this point: (2 r + 1)^2 filtered comparisons.
float sunlit() {
    vec3 p = v_shadow.xyz / v_shadow.w;
    if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
    float sum = 0.0;
    for (int y = -PCF_RADIUS; y <= PCF_RADIUS; ++y) {
        for (int x = -PCF_RADIUS; x <= PCF_RADIUS; ++x) {
            vec2 at = p.xy + vec2(float(x), float(y)) * u_shadow_texel_fade.x;
            sum += texture(u_shadow_map, vec3(at, p.z));
        }
    }
    float taps = float((2 * PCF_RADIUS + 1) * (2 * PCF_RADIUS + 1));
    // Fades out before the map's edge, so its end never shows as a line.
    float d = distance(v_world_position, u_camera_position);
    float fade = clamp((u_shadow_distance - d) / u_shadow_texel_fade.y, 0.0, 1.0);
    return mix(1.0, sum / taps, fade);
}
#endif

void main() {
    vec3 n = normalize(v_normal);
    vec3 base = u_color.rgb;
    float specular = u_surface.x;
    if (u_surface.z > 0.5) {
        if (n.y > 0.5) {
            base *= 0.45;  // the roof
        } else if (abs(n.y) < 0.5) {
            float glass;
            base = facade(base, v_world_position, n, glass);
            specular = max(specular, 0.5 * glass);
        }
    }
    base = to_linear(base);
#ifdef SHADOWS
    vec3 sun = u_light_color * sunlit();
#else
    vec3 sun = u_light_color;
#endif
    float diffuse = max(dot(n, u_light_direction), 0.0);
    vec3 lit = base * (u_ambient + sun * diffuse);
    if (specular > 0.0) {
        // A highlight of the light and a glint along the silhouette, tinted like metal.
        vec3 to_eye = normalize(u_camera_position - v_world_position);
        float highlight = pow(max(dot(n, normalize(u_light_direction + to_eye)), 0.0), 24.0);
        float rim = pow(1.0 - max(dot(n, to_eye), 0.0), 3.0);
        lit += specular * (sun * highlight * mix(vec3(1.0), base, 0.5) + rim * base);
    }
    lit = mix(lit, base, u_surface.y);
    if (u_fog_range.z > 0.5) {
        float d = distance(v_world_position, u_camera_position);
        float seen = clamp((u_fog_range.y - d) / (u_fog_range.y - u_fog_range.x), 0.0, 1.0);
        lit = mix(u_fog_color, lit, seen);
    }
    o_color = vec4(to_screen(lit), u_color.a);
}
)";

// Normals go through the inverse transpose; a flattening matrix has none and
// keeps its plain linear part.
glm::mat3 normal_matrix_of(const glm::mat4& model) {
    // The upper 3x3 leaves out the translation, which must not affect a direction.
    const glm::mat3 linear(model);
    // A scale of (2, 1, 1) gives (0.5, 1, 1) below, which keeps normals upright on the stretched
    // surface. The result is not unit length; the shaders normalize it. A tiny uniform scale such
    // as 0.00001 has a determinant of 1e-15 and also stops here, which does no harm, since its
    // linear part turns normals the same way.
    if (std::abs(glm::determinant(linear)) < 1e-12f) return linear;
    return glm::transpose(glm::inverse(linear));
}

// Clip space's -1..1 to the shadow map's texture and depth range 0..1.
const glm::mat4 kClipToTexture(0.5f, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 0.5f, 0, 0.5f, 0.5f, 0.5f, 1);

}  // namespace

// Builds the low program up front, as it is the level draw() ends at when a higher one cannot be
// had.
GlRenderer::GlRenderer() { program_for(GraphicsQuality::low); }

// Deletes GL objects, so the context they were made in must still be current.
GlRenderer::~GlRenderer() {
    for (auto& [mesh, gpu] : meshes_) release(gpu);
    for (const Program& program : programs_) {
        if (program.id) glDeleteProgram(program.id);
    }
}

// Returns the slot of a level and builds its program on the first call. The id stays 0 when the
// build fails, so callers check it before use.
GlRenderer::Program& GlRenderer::program_for(GraphicsQuality quality) {
    Program& program = programs_[static_cast<int>(quality)];
    if (program.tried) return program;
    // Set before the build, so a level that fails is compiled and logged once and not again on
    // each frame.
    program.tried = true;
    const QualityParams params = quality_params(quality);
    std::string defines;
    if (quality != GraphicsQuality::low) defines = "#define LINEAR_LIGHT\n";
    if (params.shadow_map_size > 0) {
        // These defines must agree with the #ifdefs in both shaders. A radius of 1 makes the loops
        // in sunlit() run from -1 to 1, which is 9 comparisons for each pixel; a radius of 2 makes
        // 25.
        defines += "#define SHADOWS\n#define PCF_RADIUS " + std::to_string(params.pcf_radius);
    }
    const std::string label = std::string("scene (") + quality_name(quality) + ")";
    program.id = link_program(kVertexShader, kFragmentShader, label.c_str(), defines.c_str());
    if (!program.id) return program;
    // A uniform that the defines leave out has location -1, and GL ignores values set there. The
    // shadow uniforms can therefore be looked up at every level.
    const auto at = [&program](const char* name) { return glGetUniformLocation(program.id, name); };
    Uniforms& u = program.uniforms;
    u.model = at("u_model");
    u.normal_matrix = at("u_normal_matrix");
    u.view_projection = at("u_view_projection");
    u.color = at("u_color");
    u.surface = at("u_surface");
    u.ambient = at("u_ambient");
    u.light_direction = at("u_light_direction");
    u.light_color = at("u_light_color");
    u.camera_position = at("u_camera_position");
    u.fog_color = at("u_fog_color");
    u.fog_range = at("u_fog_range");
    u.shadow_matrix = at("u_shadow_matrix");
    u.shadow_offset = at("u_shadow_offset");
    u.shadow_map = at("u_shadow_map");
    u.shadow_texel_fade = at("u_shadow_texel_fade");
    u.shadow_distance = at("u_shadow_distance");
    return program;
}

// Putting the entry back to its initial state clears the names, so a second release deletes
// nothing and upload() can fill the same entry again.
void GlRenderer::release(GpuMesh& gpu) {
    if (gpu.vertex_array) glDeleteVertexArrays(1, &gpu.vertex_array);
    if (gpu.vertex_buffer) glDeleteBuffers(1, &gpu.vertex_buffer);
    if (gpu.index_buffer) glDeleteBuffers(1, &gpu.index_buffer);
    gpu = GpuMesh{};
}

// Frees the buffers of meshes that no longer exist. The cache holds its meshes weakly, so it never
// keeps one alive; without this sweep the buffers of dropped meshes would pile up until the
// renderer goes.
void GlRenderer::release_gone_meshes() {
    for (auto it = meshes_.begin(); it != meshes_.end();) {
        if (it->second.source.expired()) {
            release(it->second);
            // Erasing invalidates this iterator, so the loop goes on from the one erase() returns.
            it = meshes_.erase(it);
        } else {
            ++it;
        }
    }
}

// Returns the cached buffers of a mesh, making them on first use or after an edit. The result is
// never null, but callers must check drawable, which stays unset for a mesh that reports a
// problem. Code that edits a mesh has to change its revision, or the old buffers go on being
// drawn.
const GlRenderer::GpuMesh* GlRenderer::upload(const std::shared_ptr<const Mesh>& mesh) {
    auto found = meshes_.find(mesh.get());
    if (found != meshes_.end()) {
        // Same address and still alive: the very mesh, unless code has edited it.
        if (!found->second.source.expired() && found->second.revision == mesh->revision) {
            return &found->second;
        }
        // Either the mesh was edited or a new one now sits at a dead one's address. The old
        // buffers go in both cases and the entry is filled again.
        release(found->second);
    } else {
        found = meshes_.emplace(mesh.get(), GpuMesh{}).first;
    }
    GpuMesh& gpu = found->second;
    // Recorded before the mesh is checked, so a broken mesh is logged once per revision; later
    // calls find the entry up to date and return it undrawable.
    gpu.source = mesh;
    gpu.revision = mesh->revision;

    const std::string problem = mesh->problem();
    if (!problem.empty()) {
        log::write("renderer: cannot draw mesh \"" + mesh->name + "\": " + problem);
        return &gpu;
    }
    // Position and normal are interleaved, six floats to a vertex.
    std::vector<float> vertices;
    vertices.reserve(mesh->positions.size() * 6);
    for (std::size_t i = 0; i < mesh->positions.size(); ++i) {
        const glm::vec3& p = mesh->positions[i];
        const glm::vec3& n = mesh->normals[i];
        vertices.insert(vertices.end(), {p.x, p.y, p.z, n.x, n.y, n.z});
    }
    glGenVertexArrays(1, &gpu.vertex_array);
    // The vertex array remembers the attribute layout and the index buffer bound below, so a draw
    // has to bind nothing else.
    glBindVertexArray(gpu.vertex_array);
    glGenBuffers(1, &gpu.vertex_buffer);
    glBindBuffer(GL_ARRAY_BUFFER, gpu.vertex_buffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(float)),
                 vertices.data(), GL_STATIC_DRAW);
    // A vertex takes 24 bytes, with its normal 12 bytes in: vertex 2 starts at byte 48 and its
    // normal at byte 60.
    const auto stride = static_cast<GLsizei>(6 * sizeof(float));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(3 * sizeof(float)));
    glGenBuffers(1, &gpu.index_buffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.index_buffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(mesh->indices.size() * sizeof(std::uint32_t)),
                 mesh->indices.data(), GL_STATIC_DRAW);
    // Unbound so that a later index buffer binding cannot change this mesh's array.
    glBindVertexArray(0);
    gpu.index_count = static_cast<int>(mesh->indices.size());
    gpu.drawable = true;
    return &gpu;
}

// The reference returned is to frame_, which the next call overwrites.
const FrameView& GlRenderer::render(World& world) {
    const QualityParams params = quality_params(quality_);
    // Set ahead of the cull, which is handed frame_ and works out each view's shadow box. These
    // values follow the chosen quality, even if draw() then falls back to a lower level.
    frame_.shadows = {params.shadow_map_size, params.shadow_distance};
    cull_frame(world, frame_);
    draw(frame_, world.screen().width, world.screen().height);
    return frame_;
}

void GlRenderer::draw(const FrameView& frame, int width, int height) {
    stats_ = RenderStats{};
    release_gone_meshes();
    // GL rejects a negative viewport size, and a target needs at least one pixel.
    width = std::max(width, 1);
    height = std::max(height, 1);

    // A level that cannot be had draws as the one below it.
    GraphicsQuality level = quality_;
    // Goes down one level at a time and stops at low even if that program is missing too; the
    // frame is then cleared to black further down.
    while (level != GraphicsQuality::low && !program_for(level).id) {
        level = static_cast<GraphicsQuality>(static_cast<int>(level) - 1);
    }
    const QualityParams params = quality_params(level);
    // The cull gives every view its sun box when the scene has a light.
    const bool shadows = params.shadow_map_size > 0 && frame.shadows.map_size > 0 &&
                         frame.lighting.has_light && shadow_map_.ensure(params.shadow_map_size);
    // The programs of the shadowed levels sample a shadow map, so they are not used without one. A
    // scene with no light is thus shaded as low, while params keeps the sample count of the level
    // found above.
    if (!shadows) level = GraphicsQuality::low;
    const Program& program = program_for(level);
    uniforms_ = &program.uniforms;

    // Sets the state this pass relies on instead of assuming what earlier code left. The scissor
    // test and the write masks also limit glClear, so they have to be right before the first
    // clear.
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    // Meshes wind their front faces clockwise as seen on screen.
    glFrontFace(GL_CW);
    // Must match the glFrontFace call above: set_winding() calls GL only when this value changes,
    // so a mismatch would cull the wrong side of every item.
    front_clockwise_ = true;
    // When there is nothing to draw, or the multisampled target cannot be bound, the frame goes
    // straight to the default framebuffer.
    const bool multisampled = params.msaa_samples > 0 && !frame.cameras.empty() && program.id &&
                              msaa_.bind(width, height, params.msaa_samples);
    if (!multisampled) glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, width, height);

    if (frame.cameras.empty() || !program.id) {
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        return;
    }

    const SceneLighting& lighting = frame.lighting;
    // light_direction is the way the light travels, while the shaders want the way back to it: (0,
    // -1, 0) becomes (0, 1, 0). A zero vector cannot be normalized, so it counts as light from
    // straight above.
    const glm::vec3 towards_light = glm::length(lighting.light_direction) > 0.0f
                                        ? -glm::normalize(lighting.light_direction)
                                        : glm::vec3(0, 1, 0);
    // A black light cancels the sun's terms in the shader, so no variant for unlit scenes is
    // needed.
    const glm::vec3 light_color = lighting.has_light ? lighting.light_color : glm::vec3(0.0f);
    // The shader blends fog in after lighting without converting it, so it must arrive in the same
    // space. Above low, 0.5 is squared to 0.25 here, and the square root at the end of the shader
    // brings it back to 0.5.
    const glm::vec3 fog_in_light = level == GraphicsQuality::low
                                       ? lighting.fog_color
                                       : lighting.fog_color * lighting.fog_color;
    // Runs again after each shadow map, because glUniform calls write to the program in use and
    // the shadow pass can change which one that is.
    const auto set_scene_uniforms = [&] {
        glUseProgram(program.id);
        const Uniforms& u = *uniforms_;
        glUniform3fv(u.ambient, 1, &lighting.ambient_color[0]);
        glUniform3fv(u.light_direction, 1, &towards_light[0]);
        glUniform3fv(u.light_color, 1, &light_color[0]);
        glUniform3fv(u.fog_color, 1, &fog_in_light[0]);
        glUniform3f(u.fog_range, lighting.fog_start, lighting.fog_end, lighting.fog ? 1.0f : 0.0f);
        if (shadows) {
            // Texture unit 0, where the shadow map is bound for each view below.
            glUniform1i(u.shadow_map, 0);
            // The distance the frame was culled with, which can differ from that of a level fallen
            // back to.
            glUniform1f(u.shadow_distance, frame.shadows.distance);
        }
    };
    set_scene_uniforms();

    for (const CameraView& view : frame.cameras) {
        if (shadows && view.has_shadow) {
            // The cameras share one shadow map, so each view's map is drawn just before the view
            // that reads it. The framebuffer, viewport and program are then set again for the
            // scene.
            draw_shadow_map(view);
            if (multisampled) {
                msaa_.bind(width, height, params.msaa_samples);
            } else {
                glBindFramebuffer(GL_FRAMEBUFFER, 0);
            }
            glViewport(0, 0, width, height);
            set_scene_uniforms();
            // Read from right to left: world to the light's clip space, then -1..1 to 0..1, so a
            // point at the centre of the box lands on 0.5.
            const glm::mat4 shadow_matrix = kClipToTexture * view.shadow.view_projection;
            const Uniforms& u = *uniforms_;
            glUniformMatrix4fv(u.shadow_matrix, 1, GL_FALSE, &shadow_matrix[0][0]);
            // Enough to clear the texel a surface point falls in and its PCF neighbours' slope.
            glUniform1f(u.shadow_offset, 1.5f * view.shadow.texel);
            // A map 2048 texels wide gives a step of 1/2048. The fade covers the last 15 percent
            // of the distance: at 100 m, shadows are full up to 85 m, half gone at 92.5 m and
            // absent from 100 m.
            glUniform2f(u.shadow_texel_fade, 1.0f / static_cast<float>(shadow_map_.size()),
                        0.15f * frame.shadows.distance);
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D, shadow_map_.texture());
        }
        if (view.camera->clear_background) {
            const glm::vec3& bg = view.camera->background_color;
            glClearColor(bg.r, bg.g, bg.b, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        } else {
            // Depth goes even when the colour stays, so this camera's objects are never hidden
            // behind those of an earlier camera.
            glClear(GL_DEPTH_BUFFER_BIT);
        }
        const glm::mat4 view_projection = view.projection * view.view;
        glUniformMatrix4fv(uniforms_->view_projection, 1, GL_FALSE, &view_projection[0][0]);
        glUniform3fv(uniforms_->camera_position, 1, &view.position[0]);

        // Opaque items come first: the depth they write is what later draws are tested against.
        for (const DrawItem& item : view.opaque) draw_item(item);
        // LOW keeps the flat background: shading the sky's pixels would cost
        // a software renderer several percent of its frame.
        const bool sky = quality_ != GraphicsQuality::low;
        // The sky is left out for a camera that does not clear, since it would cover what the
        // cameras before it drew.
        if (sky && view.camera->clear_background && lighting.fog && sky_.ready()) {
            // The last item may have been mirrored and left the winding reversed; the identity
            // matrix puts it back to clockwise.
            set_winding(glm::mat4(1.0f));
            sky_.draw(
                view_projection, view.position,
                {view.camera->background_color, lighting.fog_color, towards_light, light_color});
            // The sky can leave another program in use, and the uniforms draw_item() sets for the
            // transparent items belong to this one.
            glUseProgram(program.id);
        }
        // Transparent items are tested against depth but do not write it, so one pane cannot cut
        // out another drawn after it. Blending depends on order, and the items are drawn in the
        // order the list gives.
        if (!view.transparent.empty()) {
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            glDepthMask(GL_FALSE);
            for (const DrawItem& item : view.transparent) draw_item(item);
            // Depth writes must be on again before the next camera, because glClear leaves depth
            // alone while they are masked.
            glDepthMask(GL_TRUE);
            glDisable(GL_BLEND);
        }
    }

    glBindVertexArray(0);
    glUseProgram(0);
    // Back to GL's default winding for code that draws after this.
    glFrontFace(GL_CCW);
    if (shadows) glBindTexture(GL_TEXTURE_2D, 0);
    // Comes last, when every camera has drawn into the multisampled target.
    if (multisampled) msaa_.resolve();
}

// Draws the view's casters into the shadow map, through the same mesh cache as the scene and
// counted in the same statistics. The caller has to bind its own framebuffer, viewport and program
// again afterwards.
void GlRenderer::draw_shadow_map(const CameraView& view) {
    shadow_map_.begin(view.shadow);
    for (const DrawItem& item : view.casters) {
        const GpuMesh* gpu = upload(item.mesh);
        if (!gpu->drawable) continue;
        set_winding(item.model);
        shadow_map_.set_model(item.model);
        glBindVertexArray(gpu->vertex_array);
        glDrawElements(GL_TRIANGLES, gpu->index_count, GL_UNSIGNED_INT, nullptr);
        ++stats_.draw_calls;
        stats_.triangles += gpu->index_count / 3;
    }
    shadow_map_.end();
}

// A scale of (-1, 1, 1) has determinant -1 and switches to counter-clockwise; (-1, -1, 1) mirrors
// twice, has determinant 1 and stays clockwise. A flattening matrix, with determinant 0, counts as
// not mirrored. Without the switch, back-face culling would remove the visible side of mirrored
// objects.
void GlRenderer::set_winding(const glm::mat4& model) {
    // A mirroring matrix turns the winding over.
    const bool clockwise = glm::determinant(glm::mat3(model)) >= 0.0f;
    if (clockwise != front_clockwise_) {
        glFrontFace(clockwise ? GL_CW : GL_CCW);
        front_clockwise_ = clockwise;
    }
}

// Relies on the scene program being in use and on uniforms_ holding that same program's locations.
// Blending and depth writes are left to the caller, so opaque and transparent items share this
// path.
void GlRenderer::draw_item(const DrawItem& item) {
    const GpuMesh* gpu = upload(item.mesh);
    if (!gpu->drawable) return;
    set_winding(item.model);
    const glm::mat3 normal_matrix = normal_matrix_of(item.model);
    const Uniforms& u = *uniforms_;
    glUniformMatrix4fv(u.model, 1, GL_FALSE, &item.model[0][0]);
    glUniformMatrix3fv(u.normal_matrix, 1, GL_FALSE, &normal_matrix[0][0]);
    glUniform4fv(u.color, 1, &item.color[0]);
    glUniform3fv(u.surface, 1, &item.surface[0]);
    glBindVertexArray(gpu->vertex_array);
    glDrawElements(GL_TRIANGLES, gpu->index_count, GL_UNSIGNED_INT, nullptr);
    ++stats_.draw_calls;
    stats_.triangles += gpu->index_count / 3;
}

// Saves the lower-left width by height pixels of the default framebuffer as a PNG, making missing
// folders on the way. Call it after draw(), whose last step resolves a multisampled frame.
// Failures are logged and return false.
bool GlRenderer::save_screenshot(const std::filesystem::path& file, int width, int height) const {
    const std::string where = "screenshot " + file.string();
    if (width <= 0 || height <= 0) {
        log::write(where + ": no pixels in a " + std::to_string(width) + "x" +
                   std::to_string(height) + " image");
        return false;
    }
    // glGetError can hold several flags and clears one per call, hence the loop.
    while (glGetError() != GL_NO_ERROR) {
        // Errors left by earlier calls are not this read's.
    }
    const auto row_bytes = static_cast<std::size_t>(width) * 4;
    std::vector<unsigned char> pixels(row_bytes * static_cast<std::size_t>(height));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    // Rows must be packed tightly to fit the buffer. With an alignment of 8 left by other code, a
    // row 3 pixels wide would take 16 bytes instead of 12 and the read would run past the end.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    if (const GLenum error = glGetError(); error != GL_NO_ERROR) {
        log::write(where + ": reading the framebuffer failed (GL error " + std::to_string(error) +
                   ")");
        return false;
    }
    // GL rows start at the bottom; PNG rows at the top. Opaque, whatever blending left in alpha.
    std::vector<unsigned char> image(pixels.size());
    // In an image 3 rows high, GL row 0 is copied to row 2, row 1 stays in place and row 2 goes to
    // row 0.
    for (int y = 0; y < height; ++y) {
        const auto from = pixels.begin() + static_cast<std::ptrdiff_t>(row_bytes) * y;
        std::copy(from, from + static_cast<std::ptrdiff_t>(row_bytes),
                  image.begin() + static_cast<std::ptrdiff_t>(row_bytes) * (height - 1 - y));
    }
    for (std::size_t i = 3; i < image.size(); i += 4) image[i] = 255;

    std::error_code ignored;
    // An error here is not reported by itself: if the folder is missing, the PNG write below fails
    // and logs that.
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ignored);
    if (!stbi_write_png(file.string().c_str(), width, height, 4, image.data(),
                        static_cast<int>(row_bytes))) {
        log::write(where + ": cannot write the PNG file");
        return false;
    }
    return true;
}

}  // namespace engine
