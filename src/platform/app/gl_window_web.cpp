/*
 * Opens the page's canvas with a WebGL 2 context. Nothing is swapped here, so fences_ stays empty
 * and the destructor's reset does nothing; request.fullscreen is not read.
 */
#include <string>

#include "platform/app/gl_window.h"
#include "platform/core/log.h"

namespace engine {

bool GlWindow::open(const Request& request) {
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        log::write(std::string("Cannot start the video system: ") + SDL_GetError());
        return false;
    }
    // WebGL 2 is modelled on OpenGL ES 3.0, hence the ES profile and version 3.0.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    // With the hint above, this keeps touch and mouse events apart in both directions, so one
    // press does not arrive as two kinds.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    window_ = SDL_CreateWindow(request.title, SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                               request.width, request.height,
                               SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window_) {
        log::write(std::string("Cannot open the canvas: ") + SDL_GetError());
        return false;
    }
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) {
        log::write(std::string("Cannot create a WebGL 2 context: ") + SDL_GetError());
        return false;
    }
    return true;
}

void GlWindow::present() {}

}  // namespace engine
