/*
 * Carries a run from its parsed options to its exit code. prepare_run builds the session, loads
 * the first scene and adds what the command line asked for; feed_script and time_is_up then serve
 * the frames in between, both on the unscaled clock, and finish_run reports the results while the
 * session is still alive. In prepare_run, code 2 stands for a bad input script or scene number,
 * and 1 for a run that could not be set up.
 */
#include "app/runner/run_setup.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <glm/gtc/quaternion.hpp>

#include "app/runner/content_location.h"
#include "app/runner/state_dump.h"
#include "platform/core/log.h"

namespace game {

std::variant<PreparedRun, int> prepare_run(const Options& options) {
    GameSession::Config config;
    if (options.content_dir) {
        config.content_dir = *options.content_dir;
    } else {
        const auto content = locate_content();
        if (!content) return 1;
        config.content_dir = *content;
    }
    PreparedRun run;
    // Needs the content folder chosen above, because the default settings file lies inside it.
    run.settings = engine::Settings::load(
        options.settings_file.value_or(config.content_dir / "settings.json"));
    // Only looked up when needed: finding the default creates it.
    config.data_dir = options.data_dir ? *options.data_dir : default_data_dir();
    config.seed = options.seed;
    config.screen = {options.screen_width, options.screen_height};
    config.settings = run.settings;
    config.headless = options.headless;

    // Loaded before the session is built, so a mistake in the script ends the run before any scene
    // is loaded.
    if (options.input_file) {
        auto loaded = InputScript::load(*options.input_file);
        if (auto* problem = std::get_if<std::string>(&loaded)) {
            engine::log::write(*problem);
            return 2;
        }
        run.script = std::move(std::get<InputScript>(loaded));
    }

    const auto started = std::chrono::steady_clock::now();
    run.session = std::make_unique<GameSession>(config);
    const int scenes = run.session->scene_count();
    if (scenes == 0) return 1;  // the scene list was refused, and said why
    // With three scenes, --scene 2 is the last one accepted and 3 is refused.
    if (options.scene >= scenes) {
        engine::log::write("--scene " + std::to_string(options.scene) +
                           ": not in the scene list (scenes 0 to " + std::to_string(scenes - 1) +
                           ")");
        return 2;
    }
    // Written before start() so that the first scene already finds these values when it loads.
    for (const auto& [key, value] : options.prefs) run.session->prefs().set_float(key, value);
    if (!run.session->start(options.scene)) return 1;
    for (const Options::Spawn& spawn : options.spawns) {
        // Yaw is in degrees about the y axis; 90 turns a +z direction to +x.
        const glm::quat facing = glm::angleAxis(glm::radians(spawn.yaw), glm::vec3(0, 1, 0));
        if (!run.session->world().instantiate(spawn.template_name, {spawn.x, spawn.y, spawn.z},
                                              facing)) {
            return 1;
        }
    }
    if (options.profile) {
        run.startup_ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started)
                .count();
        // Attached only now, so start-up stays out of the frame costs. The world gets a bare
        // pointer, which stays good when `run` is moved out, as the profile itself lives on the
        // heap.
        run.profile = std::make_unique<engine::FrameProfile>();
        run.session->world().set_profile(run.profile.get());
    }
    return run;
}

bool PreparedRun::feed_script(float frame_delta) {
    if (!script) return true;
    engine::World& world = session->world();
    // The clock still stands at the previous frame's end, so the delta is added: at 2.49 with a
    // delta of 0.02, an event at 2.5 is applied before this frame.
    const double frame_time = world.time().unscaled_time + frame_delta;
    const std::string problem = script->apply_due(world, session->input(), frame_time);
    if (problem.empty()) return true;
    engine::log::write(problem);
    return false;
}

bool PreparedRun::time_is_up(const Options& options) const {
    return options.seconds && session->world().time().unscaled_time >= *options.seconds;
}

engine::FrameTiming windowed_timing(const Options& options, const engine::Settings& settings) {
    return {options.dt_given || options.seconds || !options.screenshots.empty(), options.dt,
            settings.max_frame_delta};
}

int finish_run(PreparedRun& run, const Options& options) {
    if (run.profile) {
        // Detached first, so the world no longer refers to a profile that `run` owns.
        run.session->world().set_profile(nullptr);
        std::printf("start-up: %.1f ms\n%s", run.startup_ms, run.profile->report().c_str());
        std::fflush(stdout);
    }
    int exit_code = 0;
    if (options.dump_state_file) {
        std::ofstream out(*options.dump_state_file);
        out << dump_state(run.session->world(), run.session->prefs()).dump(2) << '\n';
        // A file that failed to open leaves the stream in a failed state and the writes do
        // nothing, so this test catches that case as well.
        if (!out) {
            engine::log::write("Cannot write the state dump " + options.dump_state_file->string());
            exit_code = 1;
        }
    }
    // Broken content must fail a CI run, not hide in the middle of its log.
    if (const int refused = run.session->content_refusals(); refused > 0) {
        engine::log::write("Content was refused " + std::to_string(refused) +
                           (refused == 1 ? " time" : " times") + " during the run");
        exit_code = 1;
    }
    return exit_code;
}

}  // namespace game
