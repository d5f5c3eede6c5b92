#include "platform/render/gl_renderer.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "platform/render/lighting.h"
#include "render_fixture.h"
#include "support/test_world.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#pragma GCC diagnostic ignored "-Wpedantic"
#define STB_IMAGE_STATIC
#include "support/gl_context.h"
#pragma GCC diagnostic pop

namespace {

using engine::GlRenderer;
using engine::MeshRenderer;
using testing_support::LogCapture;
using testing_support::TempDir;

using testing_support::GlContext;
using testing_support::Image;
using testing_support::read_png;

constexpr int kWidth = GlContext::kWidth;
constexpr int kHeight = GlContext::kHeight;

GlContext& gl_context() { return testing_support::shared_gl_context(); }

// Channels run from 0 to 255, and the tolerance absorbs rounding: 0.9 of full red is 229.5, which
// a test may state as 230. EXPECT is used rather than ASSERT so that one bad channel doesn't hide
// the others.
void expect_color_near(const std::array<int, 3>& got, const std::array<int, 3>& want,
                       const std::string& where, int tolerance = 3) {
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(got[k], want[k], tolerance) << where << " channel " << k << ": got (" << got[0]
                                                << ", " << got[1] << ", " << got[2] << ")";
    }
}

class GlRendering : public ::testing::Test {
protected:
    void SetUp() override {
        GlContext& gl = gl_context();
        // GTEST_SKIP returns from SetUp and the test body isn't run, so a machine without OpenGL
        // reports a skip and not a failure. TearDown still runs then, and resetting the null
        // renderer does nothing.
        if (!gl.context) GTEST_SKIP() << "no OpenGL context to draw with: " << gl.failure;
        ASSERT_EQ(SDL_GL_MakeCurrent(gl.window, gl.context), 0) << SDL_GetError();
        // Built after the context is made current, because OpenGL calls act on the calling
        // thread's current context.
        renderer = std::make_unique<GlRenderer>();
        ASSERT_TRUE(renderer->ready());
        w.world().screen() = {kWidth, kHeight};
    }

    // Drops the renderer while the world and the shared context still exist.
    void TearDown() override { renderer.reset(); }

    // A blue sky, grey ambient 0.2 and a white light of 0.6 shining along +Z,
    // so a face turned to the camera is lit to 0.8 of its colour.
    engine::Camera& lit_scene() {
        engine::Camera& camera = w.camera({0, 0, 0});
        camera.background_color = {0, 0, 1};
        auto& settings =
            w.world().create_object("settings").add_component<engine::RenderSettings>();
        // The expected colours rest on these numbers: 0.2 ambient + 1.0 * 0.6 light = 0.8, and 0.8
        // * 255 = 204 for a full red channel. Changing either value changes the {204, 0, 0} used
        // throughout the tests.
        settings.ambient_color = glm::vec3(0.2f);
        auto& light = w.world().create_object("sun").add_component<engine::Light>();
        light.color = glm::vec3(1.0f);
        light.intensity = 0.6f;
        return camera;
    }

    // Pure red shares no channel with the pure blue sky, so a pixel tells clearly which of the two
    // it shows.
    MeshRenderer& red_box(const glm::vec3& position) {
        MeshRenderer& box = w.box(position);
        box.material_instance()->color = {1, 0, 0, 1};
        return box;
    }

    // Each call overwrites the same shot.png. The checks are EXPECT because ASSERT can't be used
    // in a function that returns a value, so callers that go on to sample pixels can test rgba for
    // emptiness first.
    Image screenshot() {
        const std::filesystem::path file = dir.path() / "shot.png";
        EXPECT_TRUE(renderer->save_screenshot(file, kWidth, kHeight));
        Image image = read_png(file);
        EXPECT_EQ(image.width, kWidth);
        EXPECT_EQ(image.height, kHeight);
        return image;
    }

    TempDir dir;
    render_testing::RenderWorld w;
    std::unique_ptr<GlRenderer> renderer;
};

TEST_F(GlRendering, RedBoxOnBlueSky) {
    lit_scene();
    red_box({0, 0, 5});
    // Drawing is hooked into the world's render phase here, so run_frame() is what triggers it;
    // the other tests call render() directly.
    w.world().phases().join(engine::FramePhase::render, "drawing",
                            [this](float) { renderer->render(w.world()); });
    w.world().run_frame(1.0f / 60.0f);

    EXPECT_EQ(renderer->stats().draw_calls, 1);
    // Six faces of two triangles each.
    EXPECT_EQ(renderer->stats().triangles, 12);
    const Image image = screenshot();
    ASSERT_FALSE(image.rgba.empty());
    expect_color_near(image.at(kWidth / 2, kHeight / 2), {204, 0, 0}, "centre");
    expect_color_near(image.at(2, 2), {0, 0, 255}, "top-left corner");
    expect_color_near(image.at(kWidth - 3, kHeight - 3), {0, 0, 255}, "bottom-right corner");
}

TEST_F(GlRendering, MirroredBoxShowsItsOutside) {
    // Drawing the inside (front faces culled) would show the far face, unlit: 0.2.
    lit_scene();
    // A negative scale on one axis reverses the winding of the triangles, so the choice of culled
    // side has to follow the sign of the transform. With the wrong side culled, the centre would
    // read about 51 red, not 204.
    red_box({0, 0, 5}).transform().set_local_scale({-1, 1, 1});
    renderer->render(w.world());
    EXPECT_EQ(renderer->stats().draw_calls, 1);
    expect_color_near(screenshot().at(kWidth / 2, kHeight / 2), {204, 0, 0}, "centre");
}

TEST_F(GlRendering, ScreenshotKeepsUpAndRight) {
    // +X is right and +Y up on screen; the PNG's first row is the top.
    lit_scene();
    red_box({2.5f, 1.2f, 5});
    renderer->render(w.world());
    const Image image = screenshot();
    ASSERT_FALSE(image.rgba.empty());
    // Where the box's centre lands: its front face is 4.5 m away, tan(30 deg) = 0.57735.
    const int right = kWidth / 2 + static_cast<int>(160 * 2.5 / (4.5 * 0.57735 * 16 / 9));
    // 160 and 90 are half the picture's width and height in pixels and must keep in step with
    // kWidth and kHeight. The offsets come to 86 pixels right (400 / 4.6188) and 41 up (108 /
    // 2.598); up is subtracted because rows count downwards.
    const int up = kHeight / 2 - static_cast<int>(90 * 1.2 / (4.5 * 0.57735));
    expect_color_near(image.at(right, up), {204, 0, 0}, "upper right");
    // This is the same point reflected through the centre, where the box would land if both axes
    // were flipped. A flip of one axis fails the check above.
    expect_color_near(image.at(kWidth - 1 - right, kHeight - 1 - up), {0, 0, 255}, "lower left");
}

TEST_F(GlRendering, CamerasDrawInDepthOrder) {
    // Declared first but deeper: it clears over the one below it.
    engine::Camera& over = w.camera({0, 0, 0}, {0, 0, 0}, "over");
    over.depth = 1.0f;
    over.background_color = {0, 1, 0};
    // An empty mask leaves this camera no objects to draw, so its clear is all it can add to the
    // picture.
    over.culling_mask = 0;
    lit_scene();
    red_box({0, 0, 5});
    renderer->render(w.world());
    EXPECT_EQ(renderer->stats().draw_calls, 1) << "the box is drawn by the lower camera only";
    const Image image = screenshot();
    ASSERT_FALSE(image.rgba.empty());
    expect_color_near(image.at(kWidth / 2, kHeight / 2), {0, 255, 0}, "centre");

    // With the clear turned off, the lower camera's picture has to survive underneath.
    over.clear_background = false;
    renderer->render(w.world());
    expect_color_near(screenshot().at(kWidth / 2, kHeight / 2), {204, 0, 0},
                      "centre under a camera that does not clear");
}

TEST_F(GlRendering, FogHidesWhatIsPastItsEnd) {
    lit_scene();
    auto* settings = w.world().find("settings")->get_component<engine::RenderSettings>();
    settings->fog_color = {0, 1, 0};
    settings->fog_start = 1.0f;
    // The box's front face is 4.5 m away, beyond the end at 3, so fog replaces its colour
    // entirely. Green fog differs from both the red box and the blue sky, so neither can pass for
    // it.
    settings->fog_end = 3.0f;
    red_box({0, 0, 5});
    renderer->render(w.world());
    expect_color_near(screenshot().at(kWidth / 2, kHeight / 2), {0, 255, 0}, "centre");
}

TEST_F(GlRendering, EmissionHighlightsAndFacadesShadeTheSurface) {
    // The light shines along +Z, the way the camera looks: a face turned to
    // the camera is lit to 0.8 and takes the whole highlight, and no rim.
    lit_scene();
    struct Case {
        const char* what;
        float specular, emission;
        std::array<int, 3> centre;
    };
    // Values are in the order specular, emission. Half emission gives (0.8 + 1.0) / 2 = 0.9, or
    // 230. Half specular gives red 0.8 + 0.3 = 1.1, which is capped at 255, and 0.15 * 255 = 38 in
    // green and blue.
    const Case cases[] = {
        {"plain", 0, 0, {204, 0, 0}},
        // 0.8 mixed halfway to the unlit colour.
        {"half emission", 0, 0.5f, {230, 0, 0}},
        // 0.5 of the light's 0.6, tinted halfway to the paint: +0.3 red, +0.15 green and blue.
        {"half specular", 0.5f, 0, {255, 38, 38}},
    };
    MeshRenderer& box = red_box({0, 0, 5});
    for (const Case& c : cases) {
        box.material_instance()->specular = c.specular;
        box.material_instance()->emission = c.emission;
        renderer->render(w.world());
        expect_color_near(screenshot().at(kWidth / 2, kHeight / 2), c.centre, c.what);
    }

    // A facade: wall between the windows, glass in them, from the first floor up.
    box.material_instance()->specular = 0;
    box.material_instance()->emission = 0;
    box.material_instance()->facade = true;
    box.transform().set_local_position({0, 4.8f, 5});
    // The depth scale stays 1, so the front face is still 4.5 m from the camera and the same
    // projection holds. Box and camera are both raised to 4.8, which keeps the view square to the
    // wall.
    box.transform().set_local_scale({12, 12, 1});
    w.world().find("camera")->transform().set_local_position({0, 4.8f, 0});
    renderer->render(w.world());
    const Image image = screenshot();
    ASSERT_FALSE(image.rgba.empty());
    expect_color_near(image.at(kWidth / 2, kHeight / 2), {204, 0, 0}, "wall at x = 0");
    // x = 1.5 m: the middle of a window, 1.5 / (4.5 tan 30 deg) of the half width across.
    const int window = kWidth / 2 + static_cast<int>(160 * 1.5 / (4.5 * 0.57735 * 16 / 9));
    // The window column is 51 pixels right of the centre (240 / 4.6188). Only lower bounds are
    // checked below, since the pane's exact shade may vary, while the wall has no green or blue at
    // all.
    const std::array<int, 3> pane = image.at(window, kHeight / 2);
    // Glass, dark or lit from inside, and shining: not the wall's pure red.
    EXPECT_GT(pane[1], 30) << "(" << pane[0] << ", " << pane[1] << ", " << pane[2] << ")";
    EXPECT_GT(pane[2], 30) << "(" << pane[0] << ", " << pane[1] << ", " << pane[2] << ")";
}

TEST_F(GlRendering, GpuCopiesGoWithTheirMeshes) {
    lit_scene();
    MeshRenderer& first = red_box({-1, 0, 5});
    MeshRenderer& second = red_box({1, 0, 5});
    // Sharing is set up before the first render, so the mesh the second box came with is never
    // drawn or uploaded.
    second.get_component<engine::MeshFilter>()->mesh =
        first.get_component<engine::MeshFilter>()->mesh;
    renderer->render(w.world());
    EXPECT_EQ(renderer->stats().draw_calls, 2);
    EXPECT_EQ(renderer->uploaded_mesh_count(), 1u) << "one copy of a shared mesh";

    w.world().destroy(first.game_object());
    // A frame and then a render follow each destroy before the upload count is read again.
    w.world().run_frame(1.0f / 60.0f);
    renderer->render(w.world());
    EXPECT_EQ(renderer->uploaded_mesh_count(), 1u) << "the other renderer still uses it";
    w.world().destroy(second.game_object());
    w.world().run_frame(1.0f / 60.0f);
    renderer->render(w.world());
    EXPECT_EQ(renderer->uploaded_mesh_count(), 0u);
    EXPECT_EQ(renderer->stats().draw_calls, 0);
}

TEST_F(GlRendering, EditedMeshIsUploadedAgain) {
    lit_scene();
    MeshRenderer& box = red_box({0, 0, 5});
    renderer->render(w.world());
    EXPECT_EQ(renderer->stats().triangles, 12);
    engine::Mesh& mesh = *box.get_component<engine::MeshFilter>()->mesh;
    mesh.indices.resize(6);
    // The edit is made in place and the mesh object stays the same, so the revision is what marks
    // the uploaded copy as out of date. Raise it after any such change.
    ++mesh.revision;
    renderer->render(w.world());
    // Six indices make two triangles. The count is for the latest render alone; a running total
    // would be 14.
    EXPECT_EQ(renderer->stats().triangles, 2);
}

TEST_F(GlRendering, BrokenMeshIsSkippedAndSaidOnce) {
    lit_scene();
    MeshRenderer& box = red_box({0, 0, 5});
    // The index is broken before the mesh is first drawn, so no revision bump is needed.
    box.get_component<engine::MeshFilter>()->mesh->indices[4] = 1000;
    LogCapture log;
    // Three renders of the same broken mesh must leave a single log line, or a bad asset would
    // flood the log on every frame.
    for (int i = 0; i < 3; ++i) renderer->render(w.world());
    EXPECT_EQ(renderer->stats().draw_calls, 0);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("cannot draw mesh \"box\": index 4 is 1000"), std::string::npos)
        << log.lines()[0];
    // Skipping the mesh doesn't stop the frame: the sky is still cleared to blue.
    expect_color_near(screenshot().at(kWidth / 2, kHeight / 2), {0, 0, 255}, "centre");
}

// Where a world point lands in a screenshot of `camera`.
std::array<int, 2> pixel_of(const engine::Camera& camera, const glm::vec3& point) {
    const glm::vec4 clip = camera.projection_matrix(static_cast<float>(kWidth) / kHeight) *
                           camera.view_matrix() * glm::vec4(point, 1.0f);
    const glm::vec2 ndc = glm::vec2(clip) / clip.w;
    return {static_cast<int>((ndc.x * 0.5f + 0.5f) * kWidth),
            static_cast<int>((0.5f - ndc.y * 0.5f) * kHeight)};
}

TEST_F(GlRendering, SunShadowsFallOnlyWhereTheLightIsBlocked) {
    // A grey ground, a box floating over it and a post standing on it, seen
    // from above; the sun 45 degrees up shines along +X, so their shadows fall
    // to the right, in plain view.
    engine::Camera& camera = lit_scene();
    camera.transform().set_local_position({0, 12, -3});
    camera.transform().set_euler({60, 0, 0});
    w.world().find("sun")->transform().set_euler({45, 90, 0});
    MeshRenderer& ground = w.box({0, -0.5f, 0}, 0, {40, 1, 40});
    ground.material_instance()->color = {0.6f, 0.6f, 0.6f, 1};
    w.box({0, 1.5f, 0});                    // floating: 1 to 2 m up
    w.box({-3, 1, 0}, 0, {0.6f, 2, 0.6f});  // standing: 2 m high
    // Floating too, but of a material that casts nothing (an indoor ceiling).
    w.box({0, 1.5f, 4}).material_instance()->casts_shadows = false;
    struct Case {
        const char* where;
        glm::vec3 point;
        bool shaded;
    };
    const Case cases[] = {
        {"under the floating box's shadow", {2, 0, 0}, true},
        // Right beside the post's foot: no gap between a caster and its shadow.
        {"at the post's foot", {-2.6f, 0, 0}, true},
        {"along the post's shadow", {-1.5f, 0, 0}, true},
        // Open ground: as bright as without shadows.
        {"behind the post, away from the sun", {-4, 0, 1}, false},
        {"in front of the shadows", {2, 0, -1.5f}, false},
        {"open ground far off", {4, 0, 7}, false},
        {"where the box that casts nothing would shade", {2, 0, 4}, false},
    };
    // LOW draws no shadow and lights the sRGB colour directly: 0.6 lit to
    // 0.2 + 0.6 sin 45 degrees, 96 on screen, shaded or not.
    renderer->render(w.world());
    const Image low = screenshot();
    ASSERT_FALSE(low.rgba.empty());
    for (const Case& c : cases) {
        const auto [x, y] = pixel_of(camera, c.point);
        EXPECT_NEAR(low.at(x, y)[0], 96, 3) << "low, " << c.where;
    }
    for (const auto level : {engine::GraphicsQuality::medium, engine::GraphicsQuality::high}) {
        renderer->set_quality(level);
        renderer->render(w.world());
        const Image image = screenshot();
        ASSERT_FALSE(image.rgba.empty());
        for (const Case& c : cases) {
            const auto [x, y] = pixel_of(camera, c.point);
            const std::string what = std::string(engine::quality_name(level)) + ", " + c.where;
            const int with = image.at(x, y)[0];
            if (c.shaded) {
                // Ambient only: 0.2 of 0.36 (0.6 grey in linear light), 68 on screen.
                EXPECT_NEAR(with, 68, 4) << what;
            } else {
                // In the sun: 0.36 lit to 0.2 + 0.6 sin 45 degrees, 121 on screen.
                EXPECT_NEAR(with, 121, 3) << what << ": no acne, no stray shadow";
            }
        }
    }
}

TEST_F(GlRendering, MultisamplingBlendsEdgesAboveLow) {
    // A box turned on the view axis: its slanted edges step from red to blue.
    lit_scene();
    red_box({0, 0, 5}).transform().set_euler({0, 0, 30});
    int blended[3] = {0, 0, 0};
    for (const auto level : {engine::GraphicsQuality::low, engine::GraphicsQuality::medium,
                             engine::GraphicsQuality::high}) {
        renderer->set_quality(level);
        renderer->render(w.world());
        const Image image = screenshot();
        ASSERT_FALSE(image.rgba.empty());
        int& count = blended[static_cast<int>(level)];
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                const auto p = image.at(x, y);
                const bool sky = p[0] < 8 && p[2] > 247;
                const bool face = p[0] > 200 && p[2] < 8;
                count += !sky && !face;
            }
        }
    }
    EXPECT_LT(blended[0], 10) << "LOW draws straight into the window: hard edges";
    EXPECT_GT(blended[1], 50) << "MEDIUM's samples blend the edge pixels";
    EXPECT_GT(blended[2], 50) << "and HIGH's";
}

TEST_F(GlRendering, ScreenshotThatCannotBeWrittenSaysSo) {
    lit_scene();
    renderer->render(w.world());
    // The temporary stream closes at the end of this statement, so a regular file stands where the
    // next path needs a folder.
    std::ofstream(dir.path() / "blocker") << "a file, not a folder";
    LogCapture log;
    EXPECT_FALSE(renderer->save_screenshot(dir.path() / "blocker" / "shot.png", kWidth, kHeight));
    // A zero width is refused with its own log line, and no file is left behind.
    EXPECT_FALSE(renderer->save_screenshot(dir.path() / "empty.png", 0, kHeight));
    ASSERT_EQ(log.lines().size(), 2u);
    EXPECT_NE(log.lines()[0].find("cannot write"), std::string::npos) << log.lines()[0];
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "empty.png"));
}

}  // namespace
