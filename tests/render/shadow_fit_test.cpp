/*
 * Checks that the sun's shadow box covers the part of the view within the shadow distance, and
 * that it shifts by whole texels when the camera moves. A camera pose becomes a pair of matrices
 * in view_of, fit turns these into a ShadowFit, and in_box and texel_of use that to place world
 * points. Nothing is rendered, so the results rest on the matrices alone.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/render/camera.h"
#include "platform/render/shadow_map.h"
#include "render_fixture.h"

namespace {

using engine::ShadowFit;

// Shared by fit and texel_of. With two different sizes, a whole-texel shift would no longer
// measure as a whole number.
constexpr int kMapSize = 2048;
constexpr float kAspect = 16.0f / 9.0f;
// The city's sun: 50 degrees up, from behind and to the left of +X.
const glm::vec3 kTowardsSun = glm::normalize(glm::vec3(0.32f, 0.77f, -0.56f));

struct View {
    glm::mat4 view;
    glm::mat4 projection;
};

// The world exists only during this call, so the matrices are returned by value. The far plane of
// 600 is the limit the first test applies to the slice, while the near plane keeps the camera's
// default.
View view_of(const glm::vec3& position, const glm::vec3& euler, float fov = 60.0f) {
    render_testing::RenderWorld w;
    engine::Camera& camera = w.camera(position, euler);
    camera.field_of_view = fov;
    camera.far_clip = 600.0f;
    return {camera.view_matrix(), camera.projection_matrix(kAspect)};
}

ShadowFit fit(const View& v, float distance = 70.0f) {
    return engine::fit_shadow(v.view, v.projection, kTowardsSun, distance, kMapSize);
}

// Gives the point in the sun's clip space, where x, y and z from -1 to 1 lie inside the box.
// Smaller z is nearer the sun.
glm::vec3 in_box(const ShadowFit& f, const glm::vec3& world) {
    const glm::vec4 clip = f.view_projection * glm::vec4(world, 1.0f);
    return glm::vec3(clip) / clip.w;
}

TEST(ShadowFit, TheViewNearTheCameraFallsInsideTheSunsBox) {
    struct Case {
        const char* what;
        glm::vec3 position;
        glm::vec3 euler;
        float fov;
        float distance;
    };
    // A positive first angle looks down: 90 is straight down and -40 is up at the buildings.
    const Case cases[] = {
        {"follow view on the main street", {-9, 2.5f, 0}, {8, 90, 0}, 60, 70},
        {"looking toward the sun", {100, 3, 40}, {5, -150, 0}, 60, 70},
        {"looking straight down", {0, 40, 0}, {90, 0, 0}, 60, 50},
        {"looking up at the buildings", {300, 1.5f, -200}, {-40, 30, 0}, 60, 50},
        {"widened at speed", {-500, 2, 480}, {10, 200, 0}, 75, 70},
        {"the underground showroom", {612, -24.7f, -757}, {12, 45, 0}, 60, 50},
        {"shadow reach past the far plane", {0, 2, 0}, {0, 0, 0}, 60, 5000},
    };
    for (const Case& c : cases) {
        const View v = view_of(c.position, c.euler, c.fov);
        const ShadowFit f = fit(v, c.distance);
        const auto corners = engine::view_slice_corners(v.view, v.projection, c.distance);
        for (std::size_t i = 0; i < corners.size(); ++i) {
            const glm::vec3 p = in_box(f, corners[i]);
            const std::string where = std::string(c.what) + ", corner " + std::to_string(i);
            EXPECT_LE(std::abs(p.x), 1.0f) << where;
            EXPECT_LE(std::abs(p.y), 1.0f) << where;
            EXPECT_LE(std::abs(p.z), 1.0f) << where;
            // A roof 100 m up toward the sun from any point still casts onto it.
            EXPECT_GE(in_box(f, corners[i] + kTowardsSun * 100.0f).z, -1.0f) << where;
        }
        // The slice ends where asked, or at the far plane.
        const float reach = std::min(c.distance, 600.0f);
        // Relies on the corner order: index 7 is on the far side of the slice and index 0 on the
        // near side. Reach is depth along the view axis, not distance to the corner. For the 5000
        // case it is min(5000, 600) = 600, with a tolerance of 0.6.
        const glm::vec4 far_corner = v.view * glm::vec4(corners[7], 1.0f);
        EXPECT_NEAR(far_corner.z, reach, reach * 1e-3f) << c.what;
        const glm::vec4 near_corner = v.view * glm::vec4(corners[0], 1.0f);
        EXPECT_NEAR(near_corner.z, 0.3f, 1e-3f) << c.what;
    }
}

// Where a fixed point of the world falls in the map, in texels.
glm::vec2 texel_of(const ShadowFit& f, const glm::vec3& world) {
    // Maps -1..1 to 0..2048, so a point in the middle of the box lands on 1024.
    return (glm::vec2(in_box(f, world)) * 0.5f + 0.5f) * static_cast<float>(kMapSize);
}

TEST(ShadowFit, SmallCameraMovesShiftTheBoxByWholeTexels) {
    const glm::vec3 start{-9, 2.5f, 0};
    const glm::vec3 euler{8, 90, 0};
    const ShadowFit before = fit(view_of(start, euler));
    struct Move {
        const char* what;
        glm::vec3 by;
        glm::vec3 turn;
    };
    const Move moves[] = {
        {"a hundredth of a texel", {0.0005f, 0, 0}, {0, 0, 0}},
        {"a third of a texel sideways", {0, 0, 0.03f}, {0, 0, 0}},
        {"a frame at 100 km/h", {0.46f, 0, 0}, {0, 0, 0}},
        {"a bump", {0, 0.07f, 0}, {0, 0, 0}},
        {"a second's drive", {27.8f, 0, 1.3f}, {0, 0, 0}},
        {"a turn of the camera", {0, 0, 0}, {0, 7, 0}},
    };
    const glm::vec3 points[] = {{0, 0, 0}, {25, 0, -6}, {40, 12, 8}};
    for (const Move& m : moves) {
        const ShadowFit after = fit(view_of(start + m.by, euler + m.turn));
        // Were the box to change size, its texel grid would be scaled, and points far apart could
        // not all shift by whole texels.
        EXPECT_FLOAT_EQ(after.texel, before.texel) << m.what << ": the box keeps its size";
        for (const glm::vec3& p : points) {
            // The same world point keeps its place within its texel: edges do not crawl.
            const glm::vec2 shift = texel_of(after, p) - texel_of(before, p);
            // A shift of 12.01 passes and one of 12.3 fails, being 0.3 from the nearest whole
            // number. How many texels the box moved does not matter.
            EXPECT_NEAR(shift.x, std::round(shift.x), 0.02f) << m.what;
            EXPECT_NEAR(shift.y, std::round(shift.y), 0.02f) << m.what;
        }
    }
}

}  // namespace
