#include "platform/render/visibility.h"

#include <algorithm>
#include <typeindex>

#include "platform/core/log.h"
#include "platform/render/camera.h"
#include "platform/render/lighting.h"
#include "platform/render/mesh_filter.h"
#include "platform/render/mesh_renderer.h"

namespace engine {
namespace {

struct Candidate {
    MeshRenderer* renderer;
    std::shared_ptr<const Mesh> mesh;
    glm::mat4 model;
    Bounds world_bounds;
    glm::vec4 color;
    int layer;
};

// The mesh a renderer draws, or null; says once per renderer why there is none.
std::shared_ptr<const Mesh> mesh_to_draw(const MeshRenderer& renderer, bool& reported) {
    const MeshFilter* filter = renderer.get_component<MeshFilter>();
    const auto report = [&](const std::string& why) {
        if (!reported) log::write("MeshRenderer on " + renderer.game_object().path() + ": " + why);
        reported = true;
    };
    if (!filter) {
        report("no MeshFilter on its object; nothing is drawn");
        return nullptr;
    }
    // No mesh at all: the filter has said why, or code is yet to set one.
    if (!filter->mesh) return nullptr;
    if (filter->mesh->empty()) {
        report("mesh \"" + filter->mesh->name +
               "\" has no vertices or triangles; nothing is drawn");
        return nullptr;
    }
    return filter->mesh;
}

// Picks out one render class among a world's components. A registered class
// is told by its class description, cheaper than a cast per class and
// component; the render classes are final, so that is exact.
template <class T>
class Kind {
public:
    explicit Kind(const ClassRegistry& registry)
        : info_(registry.find(std::type_index(typeid(T)))) {}
    T* match(Component* c) const {
        if (info_) return c->class_info() == info_ ? static_cast<T*>(c) : nullptr;
        return dynamic_cast<T*>(c);
    }

private:
    const ClassInfo* info_;
};

}  // namespace

Frustum frustum_from(const glm::mat4& m) {
    // Rows of the matrix (glm indexes [column][row]).
    const auto row = [&m](int r) { return glm::vec4(m[0][r], m[1][r], m[2][r], m[3][r]); };
    Frustum planes = {row(3) + row(0), row(3) - row(0), row(3) + row(1),
                      row(3) - row(1), row(3) + row(2), row(3) - row(2)};
    for (glm::vec4& p : planes) {
        const float length = glm::length(glm::vec3(p));
        if (length > 0.0f) p /= length;
    }
    return planes;
}

bool intersects(const Frustum& frustum, const Bounds& bounds) {
    const glm::vec3 centre = bounds.center();
    const glm::vec3 extents = bounds.extents();
    for (const glm::vec4& plane : frustum) {
        const glm::vec3 normal(plane);
        const float reach = glm::dot(glm::abs(normal), extents);
        if (glm::dot(normal, centre) + plane.w + reach < 0.0f) return false;
    }
    return true;
}

Bounds transform_bounds(const Bounds& bounds, const glm::mat4& matrix) {
    const glm::vec3 centre(matrix * glm::vec4(bounds.center(), 1.0f));
    const glm::mat3 linear(matrix);
    const glm::mat3 magnitude(glm::abs(linear[0]), glm::abs(linear[1]), glm::abs(linear[2]));
    const glm::vec3 extents = magnitude * bounds.extents();
    return Bounds{centre - extents, centre + extents};
}

FrameView cull_frame(World& world) {
    FrameView frame;
    // Kept between frames so a big scene does not allocate its list anew each time.
    thread_local std::vector<Candidate> candidates;
    candidates.clear();
    std::vector<const Camera*> cameras;
    const Light* light = nullptr;
    const RenderSettings* settings = nullptr;
    const Kind<MeshRenderer> renderer_kind(world.registry());
    const Kind<Camera> camera_kind(world.registry());
    const Kind<Light> light_kind(world.registry());
    const Kind<RenderSettings> settings_kind(world.registry());
    const glm::vec4 default_color = default_material().color;

    for (GameObject* object : world.objects_in_hierarchy_order()) {
        for (const auto& component : object->components()) {
            Component* c = component.get();
            if (MeshRenderer* renderer = renderer_kind.match(c)) {
                renderer->visible_ = false;
                if (!renderer->active_and_enabled()) continue;
                auto mesh = mesh_to_draw(*renderer, renderer->reported_mesh_);
                if (!mesh) continue;
                const glm::mat4 model = object->transform().local_to_world();
                const Bounds bounds = transform_bounds(mesh->bounds, model);
                const Material* material = renderer->material();
                candidates.push_back({renderer, std::move(mesh), model, bounds,
                                      material ? material->color : default_color, object->layer()});
            } else if (!c->active_and_enabled()) {
                continue;
            } else if (const Camera* camera = camera_kind.match(c)) {
                cameras.push_back(camera);
            } else if (const Light* l = light_kind.match(c)) {
                if (!light) light = l;
            } else if (const RenderSettings* s = settings_kind.match(c)) {
                if (!settings) settings = s;
            }
        }
    }

    SceneLighting& lighting = frame.lighting;
    if (settings) {
        lighting.ambient_color = settings->ambient_color;
        lighting.fog = settings->fog();
        lighting.fog_color = settings->fog_color;
        lighting.fog_start = settings->fog_start;
        lighting.fog_end = settings->fog_end;
    }
    if (light) {
        lighting.has_light = true;
        lighting.light_direction = light->transform().forward();
        lighting.light_color = light->color * light->intensity;
    }

    std::stable_sort(cameras.begin(), cameras.end(),
                     [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
    const ScreenSize& screen = world.screen();
    const float aspect = screen.height > 0
                             ? static_cast<float>(screen.width) / static_cast<float>(screen.height)
                             : 1.0f;
    for (const Camera* camera : cameras) {
        CameraView& view = frame.cameras.emplace_back();
        view.camera = camera;
        view.position = camera->transform().position();
        view.view = camera->view_matrix();
        view.projection = camera->projection_matrix(aspect);
        const Frustum frustum = frustum_from(view.projection * view.view);
        for (const Candidate& item : candidates) {
            if (!camera->sees_layer(item.layer)) continue;
            if (!intersects(frustum, item.world_bounds)) continue;
            const float limit = camera->layer_cull_distance(item.layer);
            if (limit > 0.0f) {
                const glm::vec3 nearest =
                    glm::clamp(view.position, item.world_bounds.min, item.world_bounds.max);
                if (glm::distance(view.position, nearest) > limit) continue;
            }
            item.renderer->visible_ = true;
            const float distance = glm::distance(view.position, item.world_bounds.center());
            auto& list = item.color.a < 1.0f ? view.transparent : view.opaque;
            list.push_back({item.renderer, item.mesh, item.model, item.color, distance});
        }
        std::stable_sort(
            view.opaque.begin(), view.opaque.end(),
            [](const DrawItem& a, const DrawItem& b) { return a.distance < b.distance; });
        std::stable_sort(
            view.transparent.begin(), view.transparent.end(),
            [](const DrawItem& a, const DrawItem& b) { return a.distance > b.distance; });
    }
    candidates.clear();  // the meshes are the frame's to hold now, not this list's
    return frame;
}

}  // namespace engine
