/*
 * Turns a camera object's pose and lens settings into view and projection matrices, and answers
 * which layers it sees and how far. On awake the camera adds itself to its world's render scene
 * and repairs unusable settings; on_destroy hands the same list to RenderScene::leave, because
 * that list holds a pointer to it. The queries work from the current fields at each call, so a
 * change made after awake counts from the next one.
 */
#include "platform/render/camera.h"

#include <cmath>
#include <cstdint>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/render/render_scene.h"

namespace engine {

void Camera::describe(ClassBuilder<Camera>& c) {
    c.field("field_of_view", &Camera::field_of_view)
        .field("near_clip", &Camera::near_clip)
        .field("far_clip", &Camera::far_clip)
        .field("culling_mask", &Camera::culling_mask)
        .field("layer_cull_distances", &Camera::layer_cull_distances)
        .field("depth", &Camera::depth)
        .field("background_color", &Camera::background_color)
        .field("clear_background", &Camera::clear_background);
}

void Camera::on_destroy() { RenderScene::leave(render_scene(world()).cameras, this); }

void Camera::awake() {
    render_scene(world()).cameras.push_back(this);
    const std::string where = "Camera on " + game_object().path();
    if (layer_cull_distances.size() > static_cast<std::size_t>(GameObject::kLayerCount)) {
        log::write(where + ": " + std::to_string(layer_cull_distances.size()) +
                   " layer cull distances for " + std::to_string(GameObject::kLayerCount) +
                   " layers; the extra ones are ignored");
    }
    layer_cull_distances.resize(GameObject::kLayerCount, 0.0f);
    // The tests are negated so that NaN, which fails every comparison, is caught too. Both
    // distances are replaced together, since keeping one could leave the pair out of order.
    if (!(near_clip > 0.0f) || !(far_clip > near_clip) || !std::isfinite(far_clip)) {
        log::write(where + ": near_clip " + std::to_string(near_clip) + " and far_clip " +
                   std::to_string(far_clip) + " do not make a view; using 0.3 and 1000");
        near_clip = 0.3f;
        far_clip = 1000.0f;
    }
    if (!(field_of_view > 0.0f && field_of_view < 180.0f)) {
        log::write(where + ": field_of_view " + std::to_string(field_of_view) +
                   " is not between 0 and 180 degrees; using 60");
        field_of_view = 60.0f;
    }
}

bool Camera::sees_layer(int layer) const {
    if (layer < 0 || layer >= GameObject::kLayerCount) return false;
    // The unsigned cast makes the shift bring in zeros for negative masks. A mask of 5 (binary
    // 101) shows layers 0 and 2; -1 shows them all.
    return (static_cast<std::uint32_t>(culling_mask) >> layer) & 1u;
}

float Camera::layer_cull_distance(int layer) const {
    // Tested against the list itself, which can be shorter than the layer count until awake pads
    // it.
    if (layer < 0 || static_cast<std::size_t>(layer) >= layer_cull_distances.size()) return 0.0f;
    const float d = layer_cull_distances[static_cast<std::size_t>(layer)];
    return std::isfinite(d) && d > 0.0f ? d : 0.0f;
}

glm::mat4 Camera::view_matrix() const {
    // The inverse of the camera's pose without its scale, which would stretch the view.
    const Transform& t = transform();
    const glm::mat4 pose =
        glm::translate(glm::mat4(1.0f), t.position()) * glm::mat4_cast(t.rotation());
    return glm::inverse(pose);
}

glm::mat4 Camera::projection_matrix(float aspect) const {
    // Tested again, without logging, because the fields are public and may have changed since
    // awake.
    const bool clips_ok = near_clip > 0.0f && far_clip > near_clip && std::isfinite(far_clip);
    const float near_plane = clips_ok ? near_clip : 0.3f;
    const float far_plane = clips_ok ? far_clip : 1000.0f;
    const float fov = field_of_view > 0.0f && field_of_view < 180.0f ? field_of_view : 60.0f;
    // A window without height can give infinity or NaN here; a square view keeps the matrix
    // finite.
    if (!(aspect > 0.0f) || !std::isfinite(aspect)) aspect = 1.0f;
    // Left-handed camera space (looking along +Z) to clip space with depth
    // -1..1: the handedness flip happens here and nowhere else.
    return glm::perspectiveLH_NO(glm::radians(fov), aspect, near_plane, far_plane);
}

}  // namespace engine
