#include "app/runner/windowed_runner.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>

#include "app/runner/run_setup.h"
#include "app/runner/window_frame_input.h"
#include "platform/ads/ad_networks.h"
#include "platform/audio/audio_mixer.h"
#include "platform/core/log.h"
#include "platform/input/sdl_input.h"
#include "platform/render/frame_fences.h"
#include "platform/render/gl_renderer.h"
#include "platform/ui/ui_backend.h"

namespace game {
namespace {

// Owns SDL's video state, the window and its GL context for one run.
class Window {
public:
    bool open(const Options& options, const engine::Settings& settings) {
        if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
            engine::log::write(std::string("Cannot start the video system: ") + SDL_GetError());
            return false;
        }
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
        const auto [width, height] =
            options.window_size.value_or(std::pair{settings.window_width, settings.window_height});
        Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
        if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        window_ = SDL_CreateWindow("Garage Drive", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   width, height, flags);
        if (!window_) {
            engine::log::write(std::string("Cannot open a window: ") + SDL_GetError());
            return false;
        }
        context_ = SDL_GL_CreateContext(window_);
        if (!context_) {
            engine::log::write(std::string("Cannot create an OpenGL 3.3 context: ") +
                               SDL_GetError());
            return false;
        }
        SDL_GL_SetSwapInterval(1);
        return true;
    }

    ~Window() {
        if (context_) SDL_GL_DeleteContext(context_);
        if (window_) SDL_DestroyWindow(window_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    }

    SDL_Window* window() const { return window_; }
    SDL_GLContext context() const { return context_; }
    engine::ScreenSize drawable_size() const {
        int width = 0;
        int height = 0;
        SDL_GL_GetDrawableSize(window_, &width, &height);
        return {std::max(width, 1), std::max(height, 1)};
    }

private:
    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
};

}  // namespace

int run_windowed(const Options& options) {
    Window window;
    auto prepared = prepare_run(options);
    if (const int* exit_code = std::get_if<int>(&prepared)) return *exit_code;
    PreparedRun& run = std::get<PreparedRun>(prepared);
    if (!window.open(options, run.settings)) return 1;

    GameSession& session = *run.session;
    engine::World& world = session.world();
    world.screen() = window.drawable_size();

    engine::GlRenderer renderer;
    engine::FrameFences frames_in_flight;
    engine::UiBackend ui_backend;
    ui_backend.init(window.window(), window.context());
    engine::AudioMixer mixer;
    mixer.open();
    engine::SdlInput sdl_input;

    session.draw_with([&] {
        renderer.render(world);
        session.ui().draw(world);
        engine::draw_ad_overlay(world.service<engine::AdNetworks>().overlay(), world);
    });

    // Fixed frames when the run is measured or scripted; the clock otherwise.
    const bool fixed_frames = options.dt_given || options.seconds || !options.screenshots.empty();
    std::vector<Options::Screenshot> screenshots = options.screenshots;
    auto last = std::chrono::steady_clock::now();
    bool running = true;
    while (running && !run.time_is_up(options)) {
        read_window_input(window.window(), window.drawable_size(), sdl_input, ui_backend, session,
                          [&](const SDL_Event& event) {
                              if (event.type == SDL_QUIT) running = false;
                          });

        const auto now = std::chrono::steady_clock::now();
        const float measured = std::chrono::duration<float>(now - last).count();
        last = now;
        const float dt =
            fixed_frames ? options.dt : std::min(measured, run.settings.max_frame_delta);
        if (!run.feed_script(dt)) return 1;

        ui_backend.begin_frame();
        session.run_frame(dt);
        ui_backend.end_frame();

        std::erase_if(screenshots, [&](const Options::Screenshot& shot) {
            // The run's clock, as the input script's: a paused game still
            // gets its screenshot.
            if (world.time().unscaled_time + 1e-9 < shot.seconds) return false;
            renderer.save_screenshot(shot.file, world.screen().width, world.screen().height);
            return true;
        });
        SDL_GL_SwapWindow(window.window());
        frames_in_flight.frame_submitted();
        mixer.update(world);
    }
    ui_backend.shutdown();
    return finish_run(run, options);
}

}  // namespace game
