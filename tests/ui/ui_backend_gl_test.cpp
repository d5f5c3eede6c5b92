#include <GL/gl.h>
#include <SDL.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <string>

#include "platform/ui/gui.h"
#include "platform/ui/ui_backend.h"
#include "support/test_world.h"
#include "ui/ui_rig.h"

namespace {

using ui_testing::UiRig;

constexpr int kWidth = 320;
constexpr int kHeight = 240;

struct GlContext {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    std::string failure;
};

// A hidden window with a GL 3.3 core context on Mesa's software renderer, one
// for the whole test process and never torn down: unloading the GL driver
// makes LeakSanitizer report the driver's own memory.
GlContext& gl_context() {
    static GlContext* shared = [] {
        auto* c = new GlContext;
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            c->failure = std::string("SDL video: ") + SDL_GetError();
            return c;
        }
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        c->window = SDL_CreateWindow("ui test", 0, 0, kWidth, kHeight,
                                     SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (!c->window) {
            c->failure = std::string("window: ") + SDL_GetError();
            return c;
        }
        c->context = SDL_GL_CreateContext(c->window);
        if (!c->context) c->failure = std::string("OpenGL 3.3 core context: ") + SDL_GetError();
        return c;
    }();
    return *shared;
}

class OffscreenGl : public ::testing::Test {
protected:
    void SetUp() override {
        GlContext& gl = gl_context();
        if (!gl.context) GTEST_SKIP() << "no OpenGL context (Mesa needed): " << gl.failure;
        ASSERT_EQ(SDL_GL_MakeCurrent(gl.window, gl.context), 0) << SDL_GetError();
        window_ = gl.window;
        gl_ = gl.context;
    }

    // The framebuffer's colour at (x, y) from the top-left.
    std::array<int, 3> pixel(int x, int y) const {
        std::array<unsigned char, 4> rgba{};
        glReadPixels(x, kHeight - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        return {rgba[0], rgba[1], rgba[2]};
    }

    SDL_Window* window_ = nullptr;
    SDL_GLContext gl_ = nullptr;
};

TEST_F(OffscreenGl, BackendDrawsTheRetainedUiAndGuiOverTheFrame) {
    UiRig rig({kWidth, kHeight});
    rig.build(R"({"objects": [
      {"name": "Canvas", "components": {"Canvas": {"reference_size": [320, 240]}}, "children": [
        {"name": "panel", "components": {
           "UIRect": {"anchor_max": [0, 0], "offset_min": [20, 20], "offset_max": [120, 80]},
           "UIImage": {"color": [1, 0, 0, 1]}}},
        {"name": "title", "components": {
           "UIRect": {"anchor_max": [0, 0], "offset_min": [20, 120], "offset_max": [300, 200]},
           "UIText": {"text": "СМОТРЕТЬ", "font_size": 48, "color": [0, 1, 0, 1],
                      "alignment": "center"}}}
      ]}]})");
    engine::UiBackend backend;
    testing_support::LogCapture log;
    ASSERT_TRUE(backend.init(window_, gl_));
    EXPECT_TRUE(log.lines().empty()) << log.lines().front();

    glViewport(0, 0, kWidth, kHeight);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    backend.begin_frame();
    rig.ui.draw(rig.world());
    engine::gui(rig.world()).set_color({0, 0, 1, 1});
    engine::gui(rig.world()).label({200, 20, 100, 40}, "FPS: 59.9");
    backend.end_frame();

    EXPECT_EQ(pixel(70, 50), (std::array<int, 3>{255, 0, 0})) << "inside the image";
    EXPECT_EQ(pixel(10, 10), (std::array<int, 3>{0, 0, 0})) << "beside it";
    EXPECT_EQ(pixel(125, 50), (std::array<int, 3>{0, 0, 0}));
    int green = 0, blue = 0;
    for (int y = 120; y < 200; ++y) {
        for (int x = 20; x < 300; ++x) green += pixel(x, y)[1] > 128;
    }
    for (int y = 20; y < 60; ++y) {
        for (int x = 200; x < 300; ++x) blue += pixel(x, y)[2] > 128;
    }
    EXPECT_GT(green, 300) << "the Cyrillic title left no ink";
    EXPECT_GT(blue, 30) << "the GUI label left no ink";

    backend.shutdown();
    EXPECT_FALSE(backend.ready());
    backend.shutdown();  // again: nothing to do
}

}  // namespace
