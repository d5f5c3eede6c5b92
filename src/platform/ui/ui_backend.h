#pragma once

#include <SDL.h>

#include <filesystem>

#include "platform/ui/ui_imgui.h"

struct ImGuiContext;

namespace engine {

// Dear ImGui for the windowed program: the context, the UI font, the SDL2
// input backend and the OpenGL 3 renderer, behind one small object. The only
// UI code that touches GL; headless runs never make one.
//
// Each frame: process_event() for every SDL event, begin_frame(), then the
// UI's pointer pass, World::run_frame (whose render hook calls
// UISystem::draw) and end_frame() before swapping the window.
class UiBackend {
public:
    UiBackend() = default;
    UiBackend(const UiBackend&) = delete;
    UiBackend& operator=(const UiBackend&) = delete;
    ~UiBackend() { shutdown(); }

    // Needs `gl_context` current on `window`. Loads `font_file` (falling back
    // to ImGui's own font, logged). False (logged) if a backend cannot start;
    // everything is undone then.
    bool init(SDL_Window* window, SDL_GLContext gl_context,
              const std::filesystem::path& font_file = kUiFontFile);
    bool ready() const { return context_ != nullptr; }

    // Lets ImGui see the event (display size, mouse). The game's own input
    // still comes from engine::Input.
    void process_event(const SDL_Event& event);
    // Opens the ImGui frame the UI and the GUI draw into. ImGui's display is
    // the window's drawable size in pixels, the units of World::screen() and
    // of the pointers, so what the UI lays out lands where it is touched on
    // high-density screens too.
    void begin_frame();
    // Closes the frame and draws it with GL over whatever is in the framebuffer.
    void end_frame();
    // Stops the backends and destroys the context; safe to repeat.
    void shutdown();

private:
    SDL_Window* window_ = nullptr;
    ImGuiContext* context_ = nullptr;
    bool sdl_started_ = false;
    bool gl_started_ = false;
    bool in_frame_ = false;
};

}  // namespace engine
