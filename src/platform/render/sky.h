#pragma once

#include <glm/glm.hpp>

namespace engine {

// The sky behind a camera in a scene with fog: the camera's background
// colour, deepened overhead, paling to the fog's colour at the horizon and below it (so far
// geometry fogs into the sky it stands against), with a glow round the sun. Drawn after the opaque
// surfaces, on the pixels nothing covered.
class Sky {
public:
    Sky();
    ~Sky();
    Sky(const Sky&) = delete;
    Sky& operator=(const Sky&) = delete;

    bool ready() const { return program_ != 0; }

    struct Look {
        glm::vec3 zenith{0.0f};   // sRGB, the camera's background
        glm::vec3 horizon{0.0f};  // sRGB
        glm::vec3 towards_sun{0.0f, 1.0f, 0.0f};
        glm::vec3 sun_color{0.0f};  // linear; black: no glow
    };
    // Expects back faces culled with clockwise front faces (the renderer's
    // state); leaves the depth test on and its own program bound.
    void draw(const glm::mat4& view_projection, const glm::vec3& eye, const Look& look) const;

private:
    unsigned int program_ = 0;
    unsigned int vertex_array_ = 0;
    unsigned int vertex_buffer_ = 0;
    int unproject_uniform_ = -1;
    int eye_uniform_ = -1;
    int zenith_uniform_ = -1;
    int horizon_uniform_ = -1;
    int sun_direction_uniform_ = -1;
    int sun_color_uniform_ = -1;
};

}  // namespace engine
