#include "app/runner/headless_runner.h"

#include <chrono>
#include <thread>

#include "app/runner/run_setup.h"
#include "platform/core/log.h"
#include "platform/os/open_url.h"

namespace game {

int run_headless(const Options& options) {
    // Nobody is at the screen: an address the game opens is only logged.
    engine::set_url_opener([](const std::string& url) {
        engine::log::write("Headless run, not opening " + url);
        return false;
    });
    auto prepared = prepare_run(options);
    if (const int* exit_code = std::get_if<int>(&prepared)) return *exit_code;
    PreparedRun& run = std::get<PreparedRun>(prepared);
    GameSession& session = *run.session;

    // Without a time limit the run is a game someone watches: pace it to the clock.
    const bool paced = !options.seconds;
    auto next_frame = std::chrono::steady_clock::now();
    while (!options.seconds || session.world().time().time < *options.seconds) {
        session.input().begin_frame();
        if (!run.feed_script(options.dt)) return 1;
        session.run_frame(options.dt);
        if (paced) {
            next_frame += std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                std::chrono::duration<double>(options.dt));
            std::this_thread::sleep_until(next_frame);
        }
    }
    return finish_run(run, options);
}

}  // namespace game
