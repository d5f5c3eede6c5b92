/*
 * Decides what each camera draws in a frame. Culling::cull() compacts the scene's renderer list,
 * picks the first active settings and light, sets up one test per drawing camera and, with shadows
 * on, one light box each. It then takes every renderer once, gets its cached world box from
 * world_bounds(), and adds it to the caster, opaque or transparent lists of the cameras concerned
 * before the last two are sorted. update_watched() runs the same camera test without building
 * lists. Both share one scratch buffer per thread, refilled at the start of each call.
 */
#include "platform/render/visibility.h"

#include <algorithm>

#include "platform/core/log.h"
#include "platform/mesh/mesh_filter.h"
#include "platform/render/camera.h"
#include "platform/render/lighting.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/render_scene.h"

namespace engine {

// The cull's access to the renderers' caches.
class Culling {
public:
    static const Bounds* world_bounds(MeshRenderer& renderer, const MeshFilter*& filter);
    static void cull(World& world, FrameView& frame);
    static void update_watched(World& world);
};

// A point is inside the clip volume when each of x, y and z lies between -w and w, so each plane
// is the last row plus or minus another. The order is left, right, bottom, top, near, far, with
// normals pointing inward. The near plane assumes clip depth starting at -w, as orthoLH_NO
// produces.
Frustum frustum_from(const glm::mat4& m) {
    // Rows of the matrix (glm indexes [column][row]).
    const auto row = [&m](int r) { return glm::vec4(m[0][r], m[1][r], m[2][r], m[3][r]); };
    Frustum planes = {row(3) + row(0), row(3) - row(0), row(3) + row(1),
                      row(3) - row(1), row(3) + row(2), row(3) - row(2)};
    for (glm::vec4& p : planes) {
        const float length = glm::length(glm::vec3(p));
        // Unit normals make plane.w a distance; a plane without a normal is left as it is.
        if (length > 0.0f) p /= length;
    }
    return planes;
}

// Rejects a box only when it lies wholly behind one plane. A box near a corner of the frustum can
// pass while outside it, which costs a draw but never drops something visible.
bool intersects(const Frustum& frustum, const Bounds& bounds) {
    const glm::vec3 centre = bounds.center();
    const glm::vec3 extents = bounds.extents();
    for (const glm::vec4& plane : frustum) {
        const glm::vec3 normal(plane);
        // How far the box extends along the normal. For the plane x >= -5, a box with half width 2
        // centred at x = -6 gives -6 + 5 + 2 = 1 and stays; centred at -8 it gives -1 and goes.
        const float reach = glm::dot(glm::abs(normal), extents);
        if (glm::dot(normal, centre) + plane.w + reach < 0.0f) return false;
    }
    return true;
}

// Boxes the transformed box without visiting its eight corners: the absolute values of the matrix
// add up the furthest reach on each axis. Half sizes (4, 1, 1) turned 90 degrees about Y become
// (1, 1, 4), and at 45 degrees about 3.54 along both x and z. The matrix must be affine, as w is
// ignored.
Bounds transform_bounds(const Bounds& bounds, const glm::mat4& matrix) {
    const glm::vec3 centre(matrix * glm::vec4(bounds.center(), 1.0f));
    const glm::mat3 linear(matrix);
    const glm::mat3 magnitude(glm::abs(linear[0]), glm::abs(linear[1]), glm::abs(linear[2]));
    const glm::vec3 extents = magnitude * bounds.extents();
    return Bounds{centre - extents, centre + extents};
}

namespace {

// Picks out the cameras that draw now, lowest depth first (ties: the order they woke).
void drawing_cameras(const RenderScene& scene, std::vector<const Camera*>& out) {
    out.clear();
    for (const Camera* camera : scene.cameras) {
        if (camera->active_and_enabled()) out.push_back(camera);
    }
    // Insertion sort: stable, allocation-free, and there are only a few cameras.
    for (std::size_t i = 1; i < out.size(); ++i) {
        for (std::size_t j = i; j > 0 && out[j]->depth < out[j - 1]->depth; --j) {
            std::swap(out[j], out[j - 1]);
        }
    }
}

// The cast is there because screen() is called through a const world; the size is only read. A
// height of zero gives 1 rather than a division by zero.
float aspect_of(const World& world) {
    const ScreenSize& screen = const_cast<World&>(world).screen();
    return screen.height > 0 ? static_cast<float>(screen.width) / static_cast<float>(screen.height)
                             : 1.0f;
}

// One camera's view test, set up once per cull.
struct CameraTest {
    const Camera* camera;
    glm::vec3 position;
    glm::mat4 view;
    glm::mat4 projection;
    Frustum frustum;

    // Members are initialised in the order they are declared, so view and projection must stay
    // above frustum, which is made from them.
    CameraTest(const Camera& c, float aspect)
        : camera(&c),
          position(c.transform().position()),
          view(c.view_matrix()),
          projection(c.projection_matrix(aspect)),
          frustum(frustum_from(projection * view)) {}

    bool sees(const Bounds& bounds, int layer) const {
        if (!camera->sees_layer(layer)) return false;
        if (!intersects(frustum, bounds)) return false;
        // Zero or less means no limit. The distance is to the box's nearest point, not its centre:
        // with a limit of 100, a box reaching from 90 to 130 away is still drawn, and a camera
        // inside a box is at distance 0.
        const float limit = camera->layer_cull_distance(layer);
        if (limit > 0.0f) {
            const glm::vec3 nearest = glm::clamp(position, bounds.min, bounds.max);
            if (glm::distance(position, nearest) > limit) return false;
        }
        return true;
    }
};

// Kept between frames so a cull allocates nothing once they have grown.
struct Scratch {
    std::vector<const Camera*> cameras;
    std::vector<CameraTest> tests;
    std::vector<Frustum> shadow_boxes;  // per test, when shadows are asked for
};
// One per thread, so culls on different threads do not share it. The camera pointers in it are
// good only within the call that filled them.
thread_local Scratch scratch;

}  // namespace

// What the renderer draws now and where: its filter's mesh and the world box
// around it, or null. The box is kept while the transform, the mesh and the
// mesh's bounds stay as they were, so still scenery costs a comparison.
const Bounds* Culling::world_bounds(MeshRenderer& renderer, const MeshFilter*& filter_out) {
    MeshFilter* filter = renderer.filter_.get();
    // A filter destroyed this frame is still reachable until the frame ends,
    // but it is gone for everything else already (enabled yet not callable on
    // an active object).
    if (filter && !filter->active_and_enabled() && filter->enabled()) filter = nullptr;
    // The component lookup runs only when the remembered handle yields no usable filter; the
    // result is then kept for later frames.
    if (!filter) {
        filter = renderer.get_component<MeshFilter>();
        renderer.filter_ = filter ? filter->handle_as<MeshFilter>() : Handle<MeshFilter>();
    }
    // One message per renderer: after the first, a different problem with its mesh stays quiet
    // too.
    const auto report = [&renderer](const std::string& why) {
        if (!renderer.reported_mesh_) {
            log::write("MeshRenderer on " + renderer.game_object().path() + ": " + why);
        }
        renderer.reported_mesh_ = true;
    };
    if (!filter) {
        report("no MeshFilter on its object; nothing is drawn");
        return nullptr;
    }
    // No mesh at all: the filter has said why, or code is yet to set one.
    const Mesh* mesh = filter->mesh.get();
    if (!mesh) return nullptr;
    if (mesh->empty()) {
        report("mesh \"" + mesh->name + "\" has no vertices or triangles; nothing is drawn");
        return nullptr;
    }
    filter_out = filter;
    const Transform& transform = renderer.transform();
    // The pointer catches a swapped mesh, the stamp a moved transform, and the copied min and max
    // a mesh whose bounds were changed in place.
    const bool same = renderer.bounds_valid_ && renderer.bounds_mesh_ == mesh &&
                      renderer.bounds_stamp_ == transform.world_stamp() &&
                      renderer.bounds_local_.min == mesh->bounds.min &&
                      renderer.bounds_local_.max == mesh->bounds.max;
    if (!same) {
        renderer.world_bounds_ = transform_bounds(mesh->bounds, transform.local_to_world());
        // Read after local_to_world(): the stamp of the pose just used.
        renderer.bounds_stamp_ = transform.world_stamp();
        renderer.bounds_mesh_ = mesh;
        renderer.bounds_local_ = mesh->bounds;
        renderer.bounds_valid_ = true;
    }
    // Points into the renderer's own cache, so a later call for the same renderer may change what
    // it shows.
    return &renderer.world_bounds_;
}

void Culling::cull(World& world, FrameView& frame) {
    RenderScene& scene = render_scene(world);
    // Must come before the renderer loop, which would otherwise meet the nulls left by renderers
    // that have gone.
    scene.compact();
    const glm::vec4 default_color = default_material().color;

    SceneLighting& lighting = frame.lighting;
    // The caller may pass the same frame again, so last time's light and fog are cleared first.
    lighting = SceneLighting{};
    for (const RenderSettings* settings : scene.settings) {
        if (!settings->active_and_enabled()) continue;
        lighting.ambient_color = settings->ambient_color;
        lighting.fog = settings->fog();
        lighting.fog_color = settings->fog_color;
        lighting.fog_start = settings->fog_start;
        lighting.fog_end = settings->fog_end;
        break;
    }
    for (const Light* light : scene.lights) {
        if (!light->active_and_enabled()) continue;
        lighting.has_light = true;
        // The first active light in waking order is the only one used.
        lighting.light_direction = light->transform().forward();
        lighting.light_color = light->color * light->intensity;
        break;
    }

    drawing_cameras(scene, scratch.cameras);
    const float aspect = aspect_of(world);
    scratch.tests.clear();
    for (const Camera* camera : scratch.cameras) scratch.tests.emplace_back(*camera, aspect);
    // From here index i means the same camera in frame.cameras, scratch.tests and, with shadows
    // on, scratch.shadow_boxes. The lists are cleared, not replaced, so they keep their memory.
    frame.cameras.resize(scratch.tests.size());
    for (std::size_t i = 0; i < scratch.tests.size(); ++i) {
        CameraView& view = frame.cameras[i];
        const CameraTest& test = scratch.tests[i];
        view.camera = test.camera;
        view.position = test.position;
        view.view = test.view;
        view.projection = test.projection;
        view.opaque.clear();
        view.transparent.clear();
        view.casters.clear();
        view.has_shadow = false;
    }
    // The length check protects fit_shadow(), which normalises the direction. It is handed over
    // negated because light_direction points the way the light travels.
    const bool shadows = frame.shadows.map_size > 0 && lighting.has_light &&
                         glm::length(lighting.light_direction) > 0.0f;
    scratch.shadow_boxes.clear();
    if (shadows) {
        for (std::size_t i = 0; i < scratch.tests.size(); ++i) {
            CameraView& view = frame.cameras[i];
            view.has_shadow = true;
            view.shadow = fit_shadow(view.view, view.projection, -lighting.light_direction,
                                     frame.shadows.distance, frame.shadows.map_size);
            scratch.shadow_boxes.push_back(frustum_from(view.shadow.view_projection));
        }
    }

    std::uint32_t order = 0;
    for (MeshRenderer* renderer : scene.renderers) {
        renderer->visible_ = false;
        // Counted before anything is skipped, so it is the renderer's place in the list and unique
        // within each draw list.
        ++order;
        if (!renderer->active_and_enabled()) continue;
        const MeshFilter* filter = nullptr;
        const Bounds* bounds = world_bounds(*renderer, filter);
        if (!bounds) continue;
        const int layer = renderer->game_object().layer();
        const Material* material = renderer->material();
        const glm::vec4 color = material ? material->color : default_color;
        const glm::vec3 surface = material ? glm::vec3(material->specular, material->emission,
                                                       material->facade ? 1.0f : 0.0f)
                                           : glm::vec3(0.0f);
        // Tested against the light's box and not the camera's frustum, so a building behind the
        // camera can still cast into view. Casting alone does not set visible_. Casters are not
        // sorted, hence their distance of 0.
        for (std::size_t i = 0; i < scratch.shadow_boxes.size(); ++i) {
            if (color.a < 1.0f || (material && !material->casts_shadows)) continue;
            if (!scratch.tests[i].camera->sees_layer(layer)) continue;
            if (!intersects(scratch.shadow_boxes[i], *bounds)) continue;
            frame.cameras[i].casters.push_back({renderer, filter->mesh,
                                                renderer->transform().local_to_world(), color,
                                                surface, 0.0f, order});
        }
        for (std::size_t i = 0; i < scratch.tests.size(); ++i) {
            const CameraTest& test = scratch.tests[i];
            if (!test.sees(*bounds, layer)) continue;
            renderer->visible_ = true;
            CameraView& view = frame.cameras[i];
            const float distance = glm::distance(test.position, bounds->center());
            auto& list = color.a < 1.0f ? view.transparent : view.opaque;
            list.push_back({renderer, filter->mesh, renderer->transform().local_to_world(), color,
                            surface, distance, order});
        }
    }
    // Opaque items go near to far, so the depth test can discard what they hide; transparent ones
    // go far to near, so each blends over what lies behind it.
    for (CameraView& view : frame.cameras) {
        // The renderers' order breaks ties, as a stable sort would, without its buffer.
        std::sort(view.opaque.begin(), view.opaque.end(), [](const DrawItem& a, const DrawItem& b) {
            return a.distance != b.distance ? a.distance < b.distance : a.order < b.order;
        });
        std::sort(view.transparent.begin(), view.transparent.end(),
                  [](const DrawItem& a, const DrawItem& b) {
                      return a.distance != b.distance ? a.distance > b.distance : a.order < b.order;
                  });
    }
}

// Sets visible_ for watched renderers by the same camera test as cull(), stopping at the first
// camera that sees one. With none watched it returns before doing any work.
void Culling::update_watched(World& world) {
    RenderScene& scene = render_scene(world);
    if (scene.watched == 0) return;
    scene.compact();
    drawing_cameras(scene, scratch.cameras);
    const float aspect = aspect_of(world);
    scratch.tests.clear();
    for (const Camera* camera : scratch.cameras) scratch.tests.emplace_back(*camera, aspect);
    for (MeshRenderer* renderer : scene.renderers) {
        if (!renderer->watched_) continue;
        renderer->visible_ = false;
        if (!renderer->active_and_enabled()) continue;
        const MeshFilter* filter = nullptr;
        const Bounds* bounds = world_bounds(*renderer, filter);
        if (!bounds) continue;
        const int layer = renderer->game_object().layer();
        for (const CameraTest& test : scratch.tests) {
            if (test.sees(*bounds, layer)) {
                renderer->visible_ = true;
                break;
            }
        }
    }
}

// Passing the same frame each time reuses the memory of its lists.
void cull_frame(World& world, FrameView& frame) { Culling::cull(world, frame); }

// Starts from a new FrameView, so its default shadow settings apply and its lists are allocated
// afresh.
FrameView cull_frame(World& world) {
    FrameView frame;
    Culling::cull(world, frame);
    return frame;
}

void update_watched_visibility(World& world) { Culling::update_watched(world); }

}  // namespace engine
