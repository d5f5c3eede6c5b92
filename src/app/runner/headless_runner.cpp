#include "app/runner/headless_runner.h"

#include <chrono>
#include <csignal>
#include <thread>

#include "app/runner/run_setup.h"
#include "platform/app/frame_driver.h"
#include "platform/core/json_text.h"
#include "platform/core/log.h"
#include "platform/input/sdl_gamepad.h"
#include "platform/os/open_url.h"

namespace game {
namespace {

volatile std::sig_atomic_t g_stop_requested = 0;

void request_stop(int) { g_stop_requested = 1; }

// While it lives, Ctrl-C (SIGINT) and SIGTERM end the run after the frame
// under way, as closing the window does, so the run still writes its dump
// and profile; the previous handlers come back afterwards.
class StopOnSignals {
public:
    StopOnSignals() {
        g_stop_requested = 0;
        struct sigaction action = {};
        action.sa_handler = request_stop;
        sigemptyset(&action.sa_mask);
        sigaction(SIGINT, &action, &saved_int_);
        sigaction(SIGTERM, &action, &saved_term_);
    }
    ~StopOnSignals() {
        sigaction(SIGINT, &saved_int_, nullptr);
        sigaction(SIGTERM, &saved_term_, nullptr);
    }
    StopOnSignals(const StopOnSignals&) = delete;
    StopOnSignals& operator=(const StopOnSignals&) = delete;

    bool requested() const { return g_stop_requested != 0; }

private:
    struct sigaction saved_int_ = {};
    struct sigaction saved_term_ = {};
};

}  // namespace

int run_headless(const Options& options) {
    // Nobody is at the screen: an address the game opens is only logged.
    engine::set_url_opener([](const std::string& url) {
        engine::log::write("Headless run, not opening \"" + engine::clip_text(url) + "\"");
        return false;
    });
    const StopOnSignals signals;
    // Before the run, so its script's virtual pad goes first.
    engine::SdlGamepad gamepads({.virtual_only = true});
    auto prepared = prepare_run(options);
    if (const int* exit_code = std::get_if<int>(&prepared)) return *exit_code;
    PreparedRun& run = std::get<PreparedRun>(prepared);

    // Every frame exactly --dt long; without a time limit the run is a game
    // someone watches: pace it to the clock.
    engine::FrameDriver driver(run, {true, options.dt, run.settings.max_frame_delta});
    driver.read_gamepads(gamepads);
    const bool paced = !options.seconds;
    auto next_frame = std::chrono::steady_clock::now();
    while (!signals.requested() && !run.time_is_up(options)) {
        if (!driver.frame()) return 1;
        if (paced) {
            next_frame += std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                std::chrono::duration<double>(options.dt));
            std::this_thread::sleep_until(next_frame);
        }
    }
    return finish_run(run, options);
}

}  // namespace game
