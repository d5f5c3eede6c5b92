/*
 * Sets up the process-wide OpenGL context on first use and reads PNG files into plain RGBA memory.
 * Setup stops at the first step that fails and leaves the reason in the shared object, so callers
 * check its context before drawing.
 */
#include "support/gl_context.h"

#include <cstdlib>

#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

namespace testing_support {

GlContext& shared_gl_context() {
    // The static initialiser runs once, so a failure is kept too: later calls return the same
    // reason without a new attempt.
    static GlContext* shared = [] {
        auto* c = new GlContext;
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            c->failure = std::string("SDL video: ") + SDL_GetError();
            return c;
        }
        // SDL reads these attributes when it creates the window and context, so they must be set
        // before both.
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        c->window = SDL_CreateWindow("test", 0, 0, GlContext::kWidth, GlContext::kHeight,
                                     SDL_WINDOW_OPENGL);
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

Image read_png(const std::filesystem::path& file) {
    Image image;
    int channels = 0;
    // Asking for 4 channels gives four bytes per pixel whatever the file holds, as Image::at
    // expects; 320 x 180 pixels take 230400 bytes.
    unsigned char* data =
        stbi_load(file.string().c_str(), &image.width, &image.height, &channels, 4);
    if (!data) return image;
    image.rgba.assign(data, data + static_cast<std::size_t>(image.width) * image.height * 4);
    stbi_image_free(data);
    return image;
}

}  // namespace testing_support

// Mesa's software driver keeps memory for the shared context's programs where
// LeakSanitizer cannot follow it; it is the driver's, never the game's.
extern "C" const char* __lsan_default_suppressions() { return "leak:swrast_dri.so\n"; }
