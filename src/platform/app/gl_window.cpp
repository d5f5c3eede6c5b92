/*
 * Opens the desktop window with a core OpenGL 3.3 context and presents its frames. open() must
 * succeed before present(), which uses the fences made at its end.
 */
#include "platform/app/gl_window.h"

#include <string>

#include "platform/core/log.h"

namespace engine {

// A failure returns at once and leaves what was already made in the members, where the destructor
// releases it.
bool GlWindow::open(const Request& request) {
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        log::write(std::string("Cannot start the video system: ") + SDL_GetError());
        return false;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // Keeps a touch from also arriving as a made-up mouse event.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (request.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window_ = SDL_CreateWindow(request.title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               request.width, request.height, flags);
    if (!window_) {
        log::write(std::string("Cannot open a window: ") + SDL_GetError());
        return false;
    }
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) {
        log::write(std::string("Cannot create an OpenGL 3.3 context: ") + SDL_GetError());
        return false;
    }
    SDL_GL_SetSwapInterval(1);
    // Made last, because creating the context also makes it current.
    fences_.emplace();
    return true;
}

void GlWindow::present() {
    SDL_GL_SwapWindow(window_);
    fences_->frame_submitted();
}

}  // namespace engine
