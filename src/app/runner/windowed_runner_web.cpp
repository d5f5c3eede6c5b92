// The browser's windowed runner: the page's canvas is the window, WebGL 2 the
// context, and the browser's animation frame drives the frame loop, so no
// frame ever blocks the page. main() returns once the first scene is up; the
// run lives on in the callbacks.
#include <SDL.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/runner/run_setup.h"
#include "app/runner/state_dump.h"
#include "app/runner/windowed_runner.h"
#include "platform/ads/ad_networks.h"
#include "platform/app/frame_driver.h"
#include "platform/app/window_frame.h"
#include "platform/input/sdl_gamepad.h"
#include "platform/net/http_get.h"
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
    engine::WindowFrame window;
    std::unique_ptr<engine::FrameDriver> driver;
    engine::SdlGamepad gamepads{{}};
    PageSize page;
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

    void frame();
};

WebRun* g_run = nullptr;

// Browsers keep sound off until the page is touched, clicked or typed on;
// the mixer opens then, and the game plays muted before.
bool unlocks_sound(const SDL_Event& event) {
    return event.type == SDL_FINGERDOWN || event.type == SDL_MOUSEBUTTONDOWN ||
           event.type == SDL_KEYDOWN;
}

// The device's roll (web/pre.js listens for it); NaN until the device has said anything.
double device_tilt() {
    return EM_ASM_DOUBLE({ return Module["gameTilt"]; });
}

// The browser's animation frame: the canvas follows the page, then the frame.
void WebRun::frame() {
    const double began = emscripten_get_now();
    // Its size, rotation and pixel ratio.
    if (const PageSize now = page_size(); !(now == page)) {
        page = now;
        SDL_SetWindowSize(window.window().sdl(), page.width, page.height);
    }
    if (const double tilt = device_tilt(); std::isfinite(tilt)) {
        run.session->input().set_tilt(static_cast<float>(tilt));
    }
    if (!driver->frame()) {
        emscripten_cancel_main_loop();
        return;
    }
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
    web->page = page_size();
    if (!web->window.open({"Garage Drive", web->page.width, web->page.height}, web->run.world(),
                          options.quality)) {
        return 1;
    }
    GameSession& session = *web->run.session;
    session.draw_with(
        [run = web.get()] { run->window.draw(run->run.session->world(), run->run.session->ui()); });
    web->window.on_event([mixer = &web->window.mixer()](const SDL_Event& event) {
        if (unlocks_sound(event) && !mixer->is_open()) mixer->open();
    });
    // The page's own screenshots, if any, are the browser's business.
    web->driver = std::make_unique<engine::FrameDriver>(
        web->run, windowed_timing(options, web->run.settings));
    web->driver->show_in(web->window, {});
    web->driver->read_gamepads(web->gamepads);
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
