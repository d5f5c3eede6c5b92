#pragma once

#include <array>
#include <glm/glm.hpp>

namespace engine {

// The sun's orthographic box around the part of a camera's view that gets
// shadows, as matrices. The box is a sphere's (its size does not change as
// the camera turns) and its centre moves in whole shadow-map texels, so
// shadow edges stay put while the camera moves.
struct ShadowFit {
    glm::mat4 view{1.0f};             // world to light space (right-handed, looking down -Z)
    glm::mat4 projection{1.0f};       // light space to clip space
    glm::mat4 view_projection{1.0f};  // both
    float texel = 0.0f;               // [Units: m] one shadow-map texel across
};

// How far toward the light the box reaches past the sphere, so what stands
// between the sun and the view (a tall building behind the camera) casts.
inline constexpr float kShadowCasterReach = 150.0f;  // [Units: m]

// Fits the box to the slice of the view from the near plane to `distance`
// (clamped to the camera's far plane). `towards_light` need not be unit.
ShadowFit fit_shadow(const glm::mat4& camera_view, const glm::mat4& camera_projection,
                     const glm::vec3& towards_light, float distance, int map_size);

// The eight corners of that slice in world space: near plane first.
std::array<glm::vec3, 8> view_slice_corners(const glm::mat4& camera_view,
                                            const glm::mat4& camera_projection, float distance);

// The depth texture the sun draws into and the program that fills it. Made
// once a context is current and shadows are wanted; freed with the context.
class ShadowMap {
public:
    ShadowMap() = default;
    ~ShadowMap();
    ShadowMap(const ShadowMap&) = delete;
    ShadowMap& operator=(const ShadowMap&) = delete;

    // Makes (or remakes) the map at `size` texels square; false (logged once)
    // when the device refuses it, and frames then go without shadows.
    bool ensure(int size);
    int size() const { return size_; }
    unsigned int texture() const { return texture_; }

    // Binds the map as the target with the caster program, cleared; the
    // caller draws every caster after set_model(), then end() unbinds it.
    void begin(const ShadowFit& fit);
    // Sets the caster's model matrix; the caller binds its vertices and draws.
    void set_model(const glm::mat4& model) const;
    void end() const;

private:
    void release();

    unsigned int program_ = 0;
    int model_uniform_ = -1;
    int view_projection_uniform_ = -1;
    unsigned int framebuffer_ = 0;
    unsigned int texture_ = 0;
    int size_ = 0;
    bool refused_ = false;
};

}  // namespace engine
