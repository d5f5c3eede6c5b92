#include "app/runner/windowed_runner.h"

#include "app/runner/run_setup.h"
#include "platform/app/frame_driver.h"
#include "platform/app/window_frame.h"
#include "platform/input/sdl_gamepad.h"

namespace game {

// The desktop's loop: frames until the window closes or the time is up.
int run_windowed(const Options& options) {
    // Before the run, so the window and its context outlive the session.
    engine::WindowFrame window;
    // Before the run too: its script's virtual pad goes before SDL's subsystem.
    engine::SdlGamepad gamepads({.unfocused = options.input_file.has_value()});
    auto prepared = prepare_run(options);
    if (const int* exit_code = std::get_if<int>(&prepared)) return *exit_code;
    PreparedRun& run = std::get<PreparedRun>(prepared);
    const auto [width, height] = options.window_size.value_or(
        std::pair{run.settings.window_width, run.settings.window_height});
    if (!window.open({"Garage Drive", width, height, options.fullscreen}, run.world(),
                     options.quality)) {
        return 1;
    }

    GameSession& session = *run.session;
    window.mixer().open();
    session.draw_with([&] { window.draw(session.world(), session.ui()); });
    bool running = true;
    window.on_event([&](const SDL_Event& event) {
        if (event.type == SDL_QUIT) running = false;
    });

    engine::FrameDriver driver(run, windowed_timing(options, run.settings));
    driver.show_in(window, options.screenshots);
    driver.read_gamepads(gamepads);
    while (running && !run.time_is_up(options)) {
        if (!driver.frame()) return 1;
    }
    return finish_run(run, options);
}

}  // namespace game
