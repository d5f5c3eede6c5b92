#include "app/runner/headless_runner.h"

#include <chrono>
#include <fstream>
#include <thread>

#include "app/runner/game_session.h"
#include "app/runner/input_script.h"
#include "app/runner/state_dump.h"
#include "platform/core/log.h"
#include "platform/settings/settings.h"

namespace game {

int run_headless(const Options& options) {
    GameSession::Config config;
    // Loaded for its reports on bad values; nothing headless reads it yet.
    engine::Settings::load(options.settings_file.value_or(config.content_dir / "settings.json"));
    config.data_dir = options.data_dir.value_or(default_data_dir());
    config.seed = options.seed;
    config.screen = {options.screen_width, options.screen_height};

    std::optional<InputScript> script;
    if (options.input_file) {
        auto loaded = InputScript::load(*options.input_file);
        if (auto* problem = std::get_if<std::string>(&loaded)) {
            engine::log::write(*problem);
            return 2;
        }
        script = std::move(std::get<InputScript>(loaded));
    }

    GameSession session(config);
    for (const auto& [key, value] : options.prefs) session.prefs().set_float(key, value);
    if (!session.start(options.scene)) return 1;

    engine::World& world = session.world();
    // Without a time limit the run is a game someone watches: pace it to the clock.
    const bool paced = !options.seconds;
    auto next_frame = std::chrono::steady_clock::now();
    while (!options.seconds || world.time().time < *options.seconds) {
        session.input().begin_frame();
        if (script) {
            const double frame_time = world.time().unscaled_time + options.dt;
            if (std::string problem = script->apply_due(world, session.input(), frame_time);
                !problem.empty()) {
                engine::log::write(problem);
                return 1;
            }
        }
        session.run_frame(options.dt);
        if (paced) {
            next_frame += std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                std::chrono::duration<double>(options.dt));
            std::this_thread::sleep_until(next_frame);
        }
    }

    if (options.dump_state_file) {
        std::ofstream out(*options.dump_state_file);
        out << dump_state(world, session.prefs()).dump(2) << '\n';
        if (!out) {
            engine::log::write("Cannot write the state dump " + options.dump_state_file->string());
            return 1;
        }
    }
    return 0;
}

}  // namespace game
