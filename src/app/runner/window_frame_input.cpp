/*
 * Collects one frame's window input in a fixed order: new input frame, sizes, events, axes.
 */
#include "app/runner/window_frame_input.h"

namespace game {

void read_window_input(SDL_Window* window, const engine::ScreenSize& drawable,
                       engine::SdlInput& sdl_input, engine::UiBackend& ui_backend,
                       GameSession& session,
                       const std::function<void(const SDL_Event&)>& on_event) {
    engine::Input& input = session.input();
    input.begin_frame();
    session.world().screen() = drawable;
    int window_width = 0;
    int window_height = 0;
    SDL_GetWindowSize(window, &window_width, &window_height);
    // Both sizes are passed before the events are handled, since on a high-density display they
    // differ: a window 1280 wide may have 2560 drawable pixels.
    sdl_input.set_sizes(window_width, window_height, drawable.width, drawable.height);
    for (SDL_Event event; SDL_PollEvent(&event);) {
        on_event(event);
        ui_backend.process_event(event);
        sdl_input.handle(event, input);
    }
    sdl_input.update_axes(input);
}

}  // namespace game
