#pragma once

#include <array>
#include <cstdint>
#include <glm/glm.hpp>
#include <memory>
#include <vector>

#include "platform/core/world.h"
#include "platform/mesh/mesh.h"
#include "platform/render/shadow_map.h"

namespace engine {

class Camera;
class MeshRenderer;

// One renderer as one camera draws it.
struct DrawItem {
    const MeshRenderer* renderer = nullptr;
    std::shared_ptr<const Mesh> mesh;
    glm::mat4 model{1.0f};  // local to world
    glm::vec4 color{1.0f};
    glm::vec3 surface{0.0f};  // the material's specular, emission and facade (1 or 0)
    float distance = 0.0f;    // [Units: m] camera to the centre of the world bounds
    std::uint32_t order = 0;  // breaks distance ties: the renderers' order
};

// What one camera draws, and from where.
struct CameraView {
    const Camera* camera = nullptr;
    glm::vec3 position{0.0f};
    glm::mat4 view{1.0f};               // world to camera space (see Camera::view_matrix)
    glm::mat4 projection{1.0f};         // camera space to GL clip space
    std::vector<DrawItem> opaque;       // nearest first
    std::vector<DrawItem> transparent;  // farthest first, drawn after the opaque ones
    // With shadows asked for and a light: the sun's box for this view and the
    // opaque renderers inside it (seen by the camera or not), in no order.
    bool has_shadow = false;
    ShadowFit shadow;
    std::vector<DrawItem> casters;
};

// What the renderer wants besides the views; the cull leaves it as it is.
struct ShadowRequest {
    int map_size = 0;       // [Units: texels] 0: no shadows, no casters
    float distance = 0.0f;  // [Units: m] see fit_shadow
};

// The scene's light, ambient and fog, with defaults for what it lacks.
struct SceneLighting {
    glm::vec3 ambient_color{0.42f, 0.45f, 0.5f};
    bool has_light = false;
    glm::vec3 light_direction{0.0f, -1.0f, 0.0f};  // where the light travels
    glm::vec3 light_color{0.0f};                   // colour times intensity
    bool fog = false;
    glm::vec3 fog_color{0.0f};
    float fog_start = 0.0f;  // [Units: m]
    float fog_end = 0.0f;    // [Units: m]
};

struct FrameView {
    std::vector<CameraView> cameras;  // enabled cameras, lowest depth first
    SceneLighting lighting;
    ShadowRequest shadows;
};

// Culls every MeshRenderer of the world for each enabled camera, at the
// aspect of world.screen(): a renderer is drawn by a camera when it and its
// object are enabled and active, its layer is in the camera's culling mask,
// its mesh's world bounds touch the view frustum (far plane included), and it
// is no farther than the layer's cull distance, if that is set (measured to
// the nearest point of its bounds). Sets every renderer's visible(). With
// frame.shadows asked for, each view also gets its sun box and the opaque
// renderers on its layers inside it. Needs no GL. Fills `frame`, reusing its lists, so a steady
// frame allocates nothing.
void cull_frame(World& world, FrameView& frame);
FrameView cull_frame(World& world);
// The same test for watched renderers only (MeshRenderer::watch_visibility),
// setting their visible() and nothing else: a headless frame, where nothing
// draws, pays only for what is read.
void update_watched_visibility(World& world);

// The six planes (left, right, bottom, top, near, far) of a view frustum as
// (normal, offset), inside where dot(normal, p) + offset >= 0.
using Frustum = std::array<glm::vec4, 6>;
Frustum frustum_from(const glm::mat4& view_projection);
bool intersects(const Frustum& frustum, const Bounds& bounds);
// The axis-aligned box holding `bounds` moved by `matrix`.
Bounds transform_bounds(const Bounds& bounds, const glm::mat4& matrix);

}  // namespace engine
