#pragma once

#include <SDL.h>

#include <functional>

#include "app/runner/game_session.h"
#include "platform/input/sdl_input.h"
#include "platform/ui/ui_backend.h"

namespace game {

// One frame's input in a window, as the desktop and browser loops both take
// it: the drawable size becomes the game's screen, then every waiting event
// goes to `on_event`, the immediate GUI and the game's input, then the
// virtual axes follow the keys.
void read_window_input(SDL_Window* window, const engine::ScreenSize& drawable,
                       engine::SdlInput& sdl_input, engine::UiBackend& ui_backend,
                       GameSession& session, const std::function<void(const SDL_Event&)>& on_event);

}  // namespace game
