/*
 * Fills the pixels the scene left empty with a gradient from horizon to zenith and a glow round
 * the sun. The constructor builds the program and one oversized triangle, so it needs a current GL
 * context, as do draw() and the destructor. draw() turns the inverse view projection into a ray
 * for each pixel, and the fragment shader colours by the ray's height and its angle to the sun. If
 * the program fails to link, nothing else is made and draw() returns at once.
 */
#include "platform/render/sky.h"

#include "platform/render/gl_api.h"
#include "platform/render/gl_program.h"

namespace engine {
namespace {

// One triangle over the whole screen, on the far plane.
constexpr const char* kSkyVertex = R"(
layout(location = 0) in vec2 a_corner;
uniform mat4 u_unproject;
out vec4 v_far;
void main() {
    v_far = u_unproject * vec4(a_corner, 1.0, 1.0);
    gl_Position = vec4(a_corner, 1.0, 1.0);
}
)";

// Ten degrees from the sun the 32nd power is still about 0.6 and the 1024th practically 0, so the
// first makes the wide glow and the second the small disc. Rays below the horizon clamp to the
// horizon's colour. The last square root takes linear colour back to about sRGB.
constexpr const char* kSkyFragment = R"(
precision highp float;
in vec4 v_far;
uniform vec3 u_eye;
uniform vec3 u_zenith;   // linear, deepened
uniform vec3 u_horizon;  // linear
uniform vec3 u_sun_direction;
uniform vec3 u_sun_color;
out vec4 o_color;
void main() {
    vec3 ray = normalize(v_far.xyz / v_far.w - u_eye);
    // Haze thins quickly above the horizon.
    float up = sqrt(clamp(ray.y, 0.0, 1.0));
    vec3 sky = mix(u_horizon, u_zenith, up);
    // The sun's glow and disc as powers by squaring: 32 and 1024.
    float sun = max(dot(ray, u_sun_direction), 0.0);
    float s2 = sun * sun;
    float s4 = s2 * s2;
    float s32 = s4 * s4;
    s32 *= s32;
    s32 *= s32;
    float s1024 = s32 * s32;
    s1024 *= s1024;
    s1024 *= s1024;
    s1024 *= s1024;
    s1024 *= s1024;
    sky += u_sun_color * (0.25 * s32 + 0.6 * s1024);
    o_color = vec4(sqrt(sky), 1.0);
}
)";

}  // namespace

Sky::Sky() {
    program_ = link_program(kSkyVertex, kSkyFragment, "sky");
    if (!program_) return;
    // Clockwise on screen, as the renderer's meshes wind their front faces.
    const float corners[] = {-1.0f, -1.0f, -1.0f, 3.0f, 3.0f, -1.0f};
    glGenVertexArrays(1, &vertex_array_);
    glBindVertexArray(vertex_array_);
    glGenBuffers(1, &vertex_buffer_);
    glBindBuffer(GL_ARRAY_BUFFER, vertex_buffer_);
    glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    // Records the buffer bound at this moment in the vertex array, so draw() need only bind the
    // array.
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glBindVertexArray(0);
    unproject_uniform_ = glGetUniformLocation(program_, "u_unproject");
    eye_uniform_ = glGetUniformLocation(program_, "u_eye");
    zenith_uniform_ = glGetUniformLocation(program_, "u_zenith");
    horizon_uniform_ = glGetUniformLocation(program_, "u_horizon");
    sun_direction_uniform_ = glGetUniformLocation(program_, "u_sun_direction");
    sun_color_uniform_ = glGetUniformLocation(program_, "u_sun_color");
}

Sky::~Sky() {
    if (vertex_array_) glDeleteVertexArrays(1, &vertex_array_);
    if (vertex_buffer_) glDeleteBuffers(1, &vertex_buffer_);
    if (program_) glDeleteProgram(program_);
}

void Sky::draw(const glm::mat4& view_projection, const glm::vec3& eye, const Look& look) const {
    if (!program_) return;
    // Must be the matrix the scene was drawn with, or the sky slides against the geometry.
    const glm::mat4 unproject = glm::inverse(view_projection);
    glUseProgram(program_);
    glUniformMatrix4fv(unproject_uniform_, 1, GL_FALSE, &unproject[0][0]);
    glUniform3fv(eye_uniform_, 1, &eye[0]);
    // Linear, as the scene's shader takes colours; overhead the background
    // deepens to its square, so a pale background still reads as a blue sky.
    const glm::vec3 zenith = look.zenith * look.zenith * look.zenith * look.zenith;
    // Squaring is undone by the shader's square root: a horizon of 0.5 becomes 0.25 and shows as
    // 0.5. A zenith of 0.8 becomes 0.41 and shows as 0.64.
    const glm::vec3 horizon = look.horizon * look.horizon;
    glUniform3fv(zenith_uniform_, 1, &zenith[0]);
    glUniform3fv(horizon_uniform_, 1, &horizon[0]);
    // Passed on as it is, so it must be of unit length: the shader raises its dot product to high
    // powers.
    glUniform3fv(sun_direction_uniform_, 1, &look.towards_sun[0]);
    glUniform3fv(sun_color_uniform_, 1, &look.sun_color[0]);
    // Where the depth is still the clear's 1, nothing was drawn: the sky shows.
    glDepthFunc(GL_LEQUAL);
    glBindVertexArray(vertex_array_);
    // The triangle's long edge, from (-1, 3) to (3, -1), passes through the screen's corner (1,
    // 1), so three vertices cover it all.
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glDepthFunc(GL_LESS);
}

}  // namespace engine
