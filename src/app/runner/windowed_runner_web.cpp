// The browser's windowed runner: the page's canvas is the window, WebGL 2 the
// context, and the browser's animation frame drives the frame loop, so no
// frame ever blocks the page. main() returns once the first scene is up; the
// run lives on in the callbacks.
#include <SDL.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "app/runner/run_setup.h"
#include "app/runner/state_dump.h"
#include "app/runner/window_frame_input.h"
#include "app/runner/windowed_runner.h"
#include "platform/ads/ad_networks.h"
#include "platform/audio/audio_mixer.h"
#include "platform/core/log.h"
#include "platform/input/sdl_input.h"
#include "platform/net/http_get.h"
#include "platform/render/gl_renderer.h"
#include "platform/ui/ui_backend.h"
#include "platform/ui/ui_layout.h"

namespace game {
namespace {

// The page's size in CSS pixels; the canvas holds that times the device pixel ratio.
struct PageSize {
    int width = 0;
    int height = 0;
    double pixel_ratio = 1.0;
    bool operator==(const PageSize&) const = default;
};

PageSize page_size() {
    double width = 0.0;
    double height = 0.0;
    emscripten_get_element_css_size("#canvas", &width, &height);
    return {std::max(1, static_cast<int>(width)), std::max(1, static_cast<int>(height)),
            emscripten_get_device_pixel_ratio()};
}

// Everything one page's run owns, alive from main() until the tab closes.
struct WebRun {
    PreparedRun run;
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    std::unique_ptr<engine::GlRenderer> renderer;  // made once the context is current
    engine::UiBackend ui_backend;
    engine::AudioMixer mixer;
    engine::SdlInput sdl_input;
    PageSize page;
    bool fixed_frames = false;
    float fixed_dt = 1.0f / 60.0f;
    std::chrono::steady_clock::time_point last = std::chrono::steady_clock::now();
    // The page's answers to game_state_json() and game_ui_json(), kept until the next call.
    std::string state_json;
    std::string ui_json;
    // What the last frames cost on the main thread, for game_frame_ms_json().
    static constexpr std::size_t kFrameHistory = 600;
    std::array<double, kFrameHistory> frame_ms{};
    std::size_t frames = 0;
    std::string frame_json;
    // GETs the page started through game_http_get(), by id.
    std::vector<std::shared_ptr<engine::HttpRequest>> page_gets;
    std::string get_json;

    engine::ScreenSize drawable_size() const {
        int width = 0;
        int height = 0;
        SDL_GL_GetDrawableSize(window, &width, &height);
        return {std::max(width, 1), std::max(height, 1)};
    }
    void frame();
};

WebRun* g_run = nullptr;

// Browsers keep sound off until the page is touched, clicked or typed on;
// the mixer opens then, and the game plays muted before.
bool unlocks_sound(const SDL_Event& event) {
    return event.type == SDL_FINGERDOWN || event.type == SDL_MOUSEBUTTONDOWN ||
           event.type == SDL_KEYDOWN;
}

void WebRun::frame() {
    const double began = emscripten_get_now();
    GameSession& session = *run.session;
    engine::World& world = session.world();
    // The canvas follows the page: its size, rotation and pixel ratio.
    if (const PageSize now = page_size(); !(now == page)) {
        page = now;
        SDL_SetWindowSize(window, page.width, page.height);
    }
    read_window_input(window, drawable_size(), sdl_input, ui_backend, session,
                      [&](const SDL_Event& event) {
                          if (unlocks_sound(event) && !mixer.is_open()) mixer.open();
                      });

    const auto now = std::chrono::steady_clock::now();
    const float measured = std::chrono::duration<float>(now - last).count();
    last = now;
    const float dt = fixed_frames ? fixed_dt : std::min(measured, run.settings.max_frame_delta);
    if (!run.feed_script(dt)) {
        emscripten_cancel_main_loop();
        return;
    }
    ui_backend.begin_frame();
    session.run_frame(dt);
    ui_backend.end_frame();
    mixer.update(world);
    frame_ms[frames++ % kFrameHistory] = emscripten_get_now() - began;
}

// Hands the saved progress to IndexedDB (web/pre.js queues overlapping flushes).
void persist_store() {
    EM_ASM({ Module.persistStore(); });
}

}  // namespace

int run_windowed(const Options& options) {
    auto prepared = prepare_run(options);
    if (const int* exit_code = std::get_if<int>(&prepared)) return *exit_code;
    auto web = std::make_unique<WebRun>();
    web->run = std::move(std::get<PreparedRun>(prepared));
    web->fixed_frames = options.dt_given || options.seconds;
    web->fixed_dt = options.dt;

    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        engine::log::write(std::string("Cannot start the video system: ") + SDL_GetError());
        return 1;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    web->page = page_size();
    web->window = SDL_CreateWindow(
        "Garage Drive", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, web->page.width,
        web->page.height, SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!web->window) {
        engine::log::write(std::string("Cannot open the canvas: ") + SDL_GetError());
        return 1;
    }
    web->context = SDL_GL_CreateContext(web->window);
    if (!web->context) {
        engine::log::write(std::string("Cannot create a WebGL 2 context: ") + SDL_GetError());
        return 1;
    }

    web->renderer = std::make_unique<engine::GlRenderer>();
    GameSession& session = *web->run.session;
    engine::World& world = session.world();
    world.screen() = web->drawable_size();
    web->ui_backend.init(web->window, web->context);
    session.draw_with([run = web.get()] {
        engine::World& w = run->run.session->world();
        run->renderer->render(w);
        run->run.session->ui().draw(w);
        engine::draw_ad_overlay(w.service<engine::AdNetworks>().overlay(), w);
    });
    session.prefs().on_saved(persist_store);
    persist_store();  // a store set aside at start-up goes to IndexedDB too

    g_run = web.release();
    // 0: at the browser's animation frame rate. The loop never returns here.
    emscripten_set_main_loop([] { g_run->frame(); }, 0, false);
    return 0;
}

}  // namespace game

// For the page and its tests: the same JSON as --dump-state writes.
extern "C" EMSCRIPTEN_KEEPALIVE const char* game_state_json() {
    if (!game::g_run) return "null";
    game::GameSession& session = *game::g_run->run.session;
    game::g_run->state_json = game::dump_state(session.world(), session.prefs()).dump();
    return game::g_run->state_json.c_str();
}

// The active controls on the screen with their rectangles in canvas pixels
// (top-left origin), so a test can touch a control by name.
extern "C" EMSCRIPTEN_KEEPALIVE const char* game_ui_json() {
    if (!game::g_run) return "null";
    engine::World& world = game::g_run->run.session->world();
    const engine::ScreenSize screen = world.screen();
    nlohmann::json controls = nlohmann::json::array();
    for (const engine::UiElement& element : engine::layout_ui(world)) {
        controls.push_back(
            {{"name", element.object->name()},
             {"path", element.object->path()},
             {"rect", {element.rect.x, element.rect.y, element.rect.w, element.rect.h}}});
    }
    // A shown ad takes every touch; its close control is where a test taps.
    const engine::AdOverlay& ad = world.service<engine::AdNetworks>().overlay();
    const engine::Rect close = engine::AdOverlay::close_rect(screen);
    nlohmann::json shown = nullptr;
    if (ad.up()) {
        shown = {{"title", ad.shown().title},
                 {"watched", ad.watched()},
                 {"close", {close.x, close.y, close.w, close.h}}};
    }
    game::g_run->ui_json = nlohmann::json{
        {"screen", {screen.width, screen.height}},
        {"controls", controls},
        {"ad", shown}}.dump();
    return game::g_run->ui_json.c_str();
}

// The main thread's cost of the last frames (up to 600), in milliseconds,
// oldest first: the game's frame, its drawing calls and the GUI, without the
// browser's compositing.
extern "C" EMSCRIPTEN_KEEPALIVE const char* game_frame_ms_json() {
    if (!game::g_run) return "null";
    game::WebRun& run = *game::g_run;
    const std::size_t kept = std::min(run.frames, game::WebRun::kFrameHistory);
    nlohmann::json times = nlohmann::json::array();
    for (std::size_t i = run.frames - kept; i < run.frames; ++i)
        times.push_back(run.frame_ms[i % game::WebRun::kFrameHistory]);
    run.frame_json = times.dump();
    return run.frame_json.c_str();
}

// For the page's tests: a GET through the game's own HTTP service, answered
// between frames like the game's. Returns its id for game_http_result().
extern "C" EMSCRIPTEN_KEEPALIVE int game_http_get(const char* url) {
    if (!game::g_run) return -1;
    game::WebRun& run = *game::g_run;
    run.page_gets.push_back(run.run.session->world().service<engine::Net>().get(url));
    return static_cast<int>(run.page_gets.size()) - 1;
}

// The GET's outcome once delivered ({"error", "status", "body"}), else null.
extern "C" EMSCRIPTEN_KEEPALIVE const char* game_http_result(int id) {
    if (!game::g_run || id < 0 || static_cast<std::size_t>(id) >= game::g_run->page_gets.size())
        return "null";
    game::WebRun& run = *game::g_run;
    engine::HttpRequest& request = *run.page_gets[static_cast<std::size_t>(id)];
    if (!request.done().done()) return "null";
    run.get_json =
        nlohmann::json{
            {"error", request.error()}, {"status", request.status()}, {"body", request.body()}}
            .dump();
    return run.get_json.c_str();
}
