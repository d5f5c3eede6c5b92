/*
 * Fits an orthographic box to the part of a camera's view that gets shadows, and owns the depth
 * texture and program that casters are drawn with. fit_shadow() is plain arithmetic and needs no
 * GL, while ShadowMap needs its context current throughout, its destructor included. For each map
 * the order is ensure(), begin() with a fit, set_model() before each caster's draw, then end().
 */
#include "platform/render/shadow_map.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <string>

#include "platform/core/log.h"
#include "platform/render/gl_api.h"
#include "platform/render/gl_program.h"

namespace engine {
namespace {

// Positions must come in at attribute 0. The fragment stage is empty because only depth is kept,
// and the rasteriser writes that itself.
constexpr const char* kCasterVertex = R"(
layout(location = 0) in vec3 a_position;
uniform mat4 u_model;
uniform mat4 u_view_projection;
void main() { gl_Position = u_view_projection * (u_model * vec4(a_position, 1.0)); }
)";

constexpr const char* kCasterFragment = R"(
precision mediump float;
void main() {}
)";

}  // namespace

// Takes the corners of the clip cube, where z runs from -1 to 1, back to camera space, shortens
// the far ones to distance, then moves all of them to world space. Corner i + 4 lies on the same
// edge of the view as corner i.
std::array<glm::vec3, 8> view_slice_corners(const glm::mat4& camera_view,
                                            const glm::mat4& camera_projection, float distance) {
    const glm::mat4 unproject = glm::inverse(camera_projection);
    const glm::mat4 to_world = glm::inverse(camera_view);
    std::array<glm::vec3, 8> corners;
    int i = 0;
    for (const float y : {-1.0f, 1.0f}) {
        for (const float x : {-1.0f, 1.0f}) {
            const glm::vec4 n = unproject * glm::vec4(x, y, -1.0f, 1.0f);
            const glm::vec4 f = unproject * glm::vec4(x, y, 1.0f, 1.0f);
            const glm::vec3 near_point = glm::vec3(n) / n.w;
            const glm::vec3 far_point = glm::vec3(f) / f.w;
            // Both lie on one ray from the eye; camera space looks along +Z.
            const float reach = std::clamp(distance, near_point.z, far_point.z);
            // With the near plane at 0.5, the far at 100.5 and distance 50.5, t is 0.5. Clamping
            // reach keeps t within 0 to 1.
            const float t = (reach - near_point.z) / (far_point.z - near_point.z);
            const glm::vec3 slice_far = near_point + (far_point - near_point) * t;
            corners[static_cast<std::size_t>(i)] = glm::vec3(to_world * glm::vec4(near_point, 1));
            corners[static_cast<std::size_t>(i + 4)] =
                glm::vec3(to_world * glm::vec4(slice_far, 1));
            ++i;
        }
    }
    return corners;
}

// towards_light may have any length but zero, which cannot be normalised.
ShadowFit fit_shadow(const glm::mat4& camera_view, const glm::mat4& camera_projection,
                     const glm::vec3& towards_light, float distance, int map_size) {
    const auto corners = view_slice_corners(camera_view, camera_projection, distance);
    glm::vec3 centre(0.0f);
    for (const glm::vec3& c : corners) centre += c;
    centre /= 8.0f;
    float radius = 0.0f;
    for (const glm::vec3& c : corners) radius = std::max(radius, glm::distance(c, centre));
    // In 2 m steps: the follow view's widening with speed would otherwise
    // resize the box, and every texel with it, frame after frame.
    radius = std::ceil(radius / 2.0f) * 2.0f;

    // The light's frame is fixed in the world (its eye at the origin), so only
    // the box moves, and only by whole texels.
    const glm::vec3 travel = -glm::normalize(towards_light);
    // With the light almost vertical, world up would be nearly parallel to the view direction and
    // lookAt would have no sideways axis, so Z stands in.
    const glm::vec3 up = std::abs(travel.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
    ShadowFit fit;
    fit.view = glm::lookAtLH(glm::vec3(0.0f), travel, up);
    const float size = static_cast<float>(std::max(map_size, 1));
    // A raw radius of 63.2 m has been rounded up to 64, so a 2048 map gives 128 / 2048 = 0.0625 m
    // per texel.
    fit.texel = 2.0f * radius / size;
    glm::vec3 at = glm::vec3(fit.view * glm::vec4(centre, 1.0f));
    // With that texel, 10.10 lies 161.6 texels along and snaps to 161, or 10.0625. Depth is not
    // snapped, as moving along the light does not shift the texel grid.
    at.x = std::floor(at.x / fit.texel) * fit.texel;
    at.y = std::floor(at.y / fit.texel) * fit.texel;
    // Light space looks along +Z here, so the side toward the sun is the smaller z, and the extra
    // reach for casters is taken off the near plane.
    fit.projection = glm::orthoLH_NO(at.x - radius, at.x + radius, at.y - radius, at.y + radius,
                                     at.z - radius - kShadowCasterReach, at.z + radius);
    fit.view_projection = fit.projection * fit.view;
    return fit;
}

ShadowMap::~ShadowMap() {
    release();
    if (program_) glDeleteProgram(program_);
}

// The program is kept, since it does not depend on the map's size.
void ShadowMap::release() {
    if (framebuffer_) glDeleteFramebuffers(1, &framebuffer_);
    if (texture_) glDeleteTextures(1, &texture_);
    framebuffer_ = 0;
    texture_ = 0;
    size_ = 0;
}

bool ShadowMap::ensure(int size) {
    // One refusal, of the program or of a map, holds for every later call, whatever size is asked
    // for.
    if (refused_) return false;
    if (size == size_ && framebuffer_) return true;
    release();
    if (!program_) {
        program_ = link_program(kCasterVertex, kCasterFragment, "shadow caster");
        if (!program_) {
            refused_ = true;
            return false;
        }
        model_uniform_ = glGetUniformLocation(program_, "u_model");
        view_projection_uniform_ = glGetUniformLocation(program_, "u_view_projection");
    }
    glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT,
                 GL_UNSIGNED_INT, nullptr);
    // Compared in the sampler, filtered: every tap is already a 2 x 2 blend.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // A lookup compares a reference depth with the stored one and passes where it is not farther
    // from the light.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glBindTexture(GL_TEXTURE_2D, 0);
    glGenFramebuffers(1, &framebuffer_);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, texture_, 0);
    // There is no colour attachment, so colour output and reads are turned off; some GL versions
    // otherwise call the framebuffer incomplete.
    const GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        log::write("renderer: a " + std::to_string(size) + " texel shadow map is refused (" +
                   std::to_string(status) + "); drawing without shadows");
        release();
        refused_ = true;
        return false;
    }
    size_ = size;
    return true;
}

// Needs an ensure() that returned true. The clear works only while depth writes are on, and the
// viewport set here is not put back by end(), so the caller sets its own for the next pass.
void ShadowMap::begin(const ShadowFit& fit) {
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glViewport(0, 0, size_, size_);
    glClear(GL_DEPTH_BUFFER_BIT);
    // Slope-scaled: a road seen edge-on by the sun needs more than one facing it.
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 2.0f);
    glUseProgram(program_);
    glUniformMatrix4fv(view_projection_uniform_, 1, GL_FALSE, &fit.view_projection[0][0]);
}

// Writes to whichever program is in use, so it belongs between begin() and end() with no other
// program bound in between.
void ShadowMap::set_model(const glm::mat4& model) const {
    glUniformMatrix4fv(model_uniform_, 1, GL_FALSE, &model[0][0]);
}

void ShadowMap::end() const {
    // Left on, the offset would push the scene's own surfaces back as well.
    glDisable(GL_POLYGON_OFFSET_FILL);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

}  // namespace engine
