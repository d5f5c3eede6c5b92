/*
 * Draws a small retained UI and an immediate GUI label through the real backend into an OpenGL
 * framebuffer, then reads pixels back to see where colour landed. The fixture borrows a context
 * shared between tests and skips when there is none. Image, title and label are pure red, green
 * and blue, so each can be looked for in its own channel.
 */
#include <GL/gl.h>
#include <SDL.h>
#include <gtest/gtest.h>

#include <array>

#include "platform/ui/gui.h"
#include "platform/ui/ui_backend.h"
#include "support/gl_context.h"
#include "support/test_world.h"
#include "ui/ui_rig.h"

namespace {

using testing_support::GlContext;
using ui_testing::UiRig;

constexpr int kWidth = GlContext::kWidth;    // 320
constexpr int kHeight = GlContext::kHeight;  // 180

class OffscreenGl : public ::testing::Test {
protected:
    void SetUp() override {
        GlContext& gl = testing_support::shared_gl_context();
        // A machine without OpenGL skips the test here, before its body runs, and does not fail
        // it.
        if (!gl.context) GTEST_SKIP() << "no OpenGL context (Mesa needed): " << gl.failure;
        ASSERT_EQ(SDL_GL_MakeCurrent(gl.window, gl.context), 0) << SDL_GetError();
        window_ = gl.window;
        context_ = gl.context;
    }

    // The framebuffer's colour at (x, y) from the top-left.
    static std::array<int, 3> pixel(int x, int y) {
        std::array<unsigned char, 4> rgba{};
        // OpenGL counts rows from the bottom, so the row is turned over: y = 0 from the top reads
        // row 179.
        glReadPixels(x, kHeight - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        return {rgba[0], rgba[1], rgba[2]};
    }

    // Pixels of the rect (x0, y0)-(x1, y1) whose channel `c` is over half.
    static int lit(int x0, int y0, int x1, int y1, int c) {
        int count = 0;
        // The right and bottom edges are not included, so neighbouring rects share no pixel.
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) count += pixel(x, y)[c] > 128;
        }
        return count;
    }

    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
};

TEST_F(OffscreenGl, BackendDrawsTheRetainedUiAndGuiOverTheFrame) {
    // Screen, framebuffer and the canvas's reference size are all 320x180, so one canvas unit is
    // one pixel and the numbers in the scene can be used directly as pixel positions below.
    UiRig rig({kWidth, kHeight});
    rig.build(R"({"objects": [
      {"name": "Canvas", "components": {"Canvas": {"reference_size": [320, 180]}}, "children": [
        {"name": "panel", "components": {
           "UIRect": {"anchor_max": [0, 0], "offset_min": [20, 20], "offset_max": [120, 80]},
           "UIImage": {"color": [1, 0, 0, 1]}}},
        {"name": "title", "components": {
           "UIRect": {"anchor_max": [0, 0], "offset_min": [20, 100], "offset_max": [300, 170]},
           "UIText": {"text": "СМОТРЕТЬ", "font_size": 48, "color": [0, 1, 0, 1],
                      "alignment": "center"}}}
      ]}]})");
    engine::UiBackend backend;
    // In place before init, so that anything the backend complains of while starting is caught.
    testing_support::LogCapture log;
    ASSERT_TRUE(backend.init(window_, context_));
    EXPECT_TRUE(log.lines().empty()) << log.lines().front();

    glViewport(0, 0, kWidth, kHeight);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // Both kinds of drawing have to lie between begin_frame and end_frame; the pixels are read
    // only after the latter.
    backend.begin_frame();
    rig.ui.draw(rig.world());
    engine::gui(rig.world()).set_color({0, 0, 1, 1});
    engine::gui(rig.world()).label({200, 20, 100, 40}, "FPS: 59.9");
    backend.end_frame();

    // The panel covers 20 to 120 across and 20 to 80 down, so this is its middle, and x = 125
    // below is 5 px past its edge.
    EXPECT_EQ(pixel(70, 50), (std::array<int, 3>{255, 0, 0})) << "inside the image";
    EXPECT_EQ(pixel(10, 10), (std::array<int, 3>{0, 0, 0})) << "above and left of it";
    EXPECT_EQ(pixel(125, 50), (std::array<int, 3>{0, 0, 0})) << "right of it";
    // Text is judged by a loose count of lit pixels, as the exact shapes and soft edges of the
    // letters are not this test's concern.
    EXPECT_GT(lit(20, 100, 300, 170, 1), 300) << "the title left no ink";
    EXPECT_EQ(lit(0, 100, 20, 170, 1), 0) << "the centred title stays in its rect";
    EXPECT_GT(lit(200, 20, 300, 60, 2), 30) << "the GUI label left no ink";

    backend.shutdown();
    EXPECT_FALSE(backend.ready());
    backend.shutdown();  // again: nothing to do
}

}  // namespace
