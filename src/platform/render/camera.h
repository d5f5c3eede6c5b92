#pragma once

#include <glm/glm.hpp>
#include <vector>

#include "platform/core/class_registry.h"
#include "platform/core/component.h"

namespace engine {

// Renders the scene from its object's position, looking along its forward
// axis. Enabled cameras draw one after another in increasing `depth`.
class Camera final : public Component {
public:
    float field_of_view = 60.0f;  // [Units: degrees] vertical
    float near_clip = 0.3f;       // [Units: m]
    float far_clip = 1000.0f;     // [Units: m]
    int culling_mask = -1;        // bit n set: objects on layer n are drawn
    // Per layer, how far its objects are drawn; 0 leaves it to far_clip.
    // Scene lists shorter than the layer count are padded with 0.
    std::vector<float> layer_cull_distances;
    float depth = 0.0f;
    glm::vec3 background_color{0.52f, 0.68f, 0.85f};
    // False: draws over what the cameras before it drew, clearing depth only.
    bool clear_background = true;

    static void describe(ClassBuilder<Camera>& c);

    void awake();
    void on_destroy();

    bool sees_layer(int layer) const;
    // [Units: m] 0 when the layer is only limited by far_clip.
    float layer_cull_distance(int layer) const;

    // World to camera space: both left-handed, the camera looking along +Z.
    glm::mat4 view_matrix() const;
    // Camera space to OpenGL clip space. The one place the left-handed world
    // meets OpenGL's right-handed clip convention. Unusable clip values fall
    // back to the defaults.
    glm::mat4 projection_matrix(float aspect) const;
};

}  // namespace engine
