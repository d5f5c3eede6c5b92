#pragma once

#include <SDL.h>

#include <algorithm>
#include <optional>

#include "platform/core/world.h"
#include "platform/render/frame_fences.h"

namespace engine {

// SDL's video state, one window and its GL context for a run: OpenGL 3.3 on
// the desktop, WebGL 2 on the page's canvas in the browser (gl_window_web.cpp).
class GlWindow {
public:
    struct Request {
        const char* title = "";
        int width = 1280;         // [Units: px] the browser's: CSS pixels
        int height = 720;         // [Units: px]
        bool fullscreen = false;  // the desktop's only
    };

    GlWindow() = default;
    ~GlWindow() {
        fences_.reset();  // they belong to the context
        if (context_) SDL_GL_DeleteContext(context_);
        if (window_) SDL_DestroyWindow(window_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    }
    GlWindow(const GlWindow&) = delete;
    GlWindow& operator=(const GlWindow&) = delete;

    // False (logged) when the window or its context cannot be had.
    bool open(const Request& request);
    // Shows the frame just drawn: the desktop swaps and fences it, the
    // browser shows the canvas itself once the frame's callback returns.
    void present();

    SDL_Window* sdl() const { return window_; }
    SDL_GLContext context() const { return context_; }
    ScreenSize drawable_size() const {
        int width = 0;
        int height = 0;
        SDL_GL_GetDrawableSize(window_, &width, &height);
        return {std::max(width, 1), std::max(height, 1)};
    }

private:
    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    std::optional<FrameFences> fences_;  // the desktop's frames in flight
};

}  // namespace engine
