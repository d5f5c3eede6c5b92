#pragma once

#include <memory>
#include <optional>
#include <variant>

#include "app/runner/game_session.h"
#include "app/runner/input_script.h"
#include "app/runner/options.h"
#include "platform/app/frame_driver.h"
#include "platform/settings/settings.h"

namespace game {

// What a run needs before its first frame, windowed or headless; the frame
// driver runs its frames.
struct PreparedRun : engine::FrameClient {
    engine::Settings settings;
    std::optional<InputScript> script;
    std::unique_ptr<GameSession> session;
    // With --profile: the frames' costs, and the time from the start to the
    // first scene loaded.
    std::unique_ptr<engine::FrameProfile> profile;
    double startup_ms = 0.0;

    // Applies the script's events due in the frame about to run; false
    // (logged) when one fails, which ends the run.
    bool feed_script(float frame_delta);
    // The run's clock (the script's, going on while the game is paused) has
    // reached --seconds.
    bool time_is_up(const Options& options) const;

    engine::World& world() override { return session->world(); }
    engine::Input& input() override { return session->input(); }
    bool feed(float dt) override { return feed_script(dt); }
    void run_frame(float dt) override { session->run_frame(dt); }
};

// A windowed run's frames: fixed when it is measured or scripted, the
// clock's (capped by the settings) otherwise.
engine::FrameTiming windowed_timing(const Options& options, const engine::Settings& settings);

// The run with its first scene loaded, or the exit code to stop with (the
// reason is logged).
std::variant<PreparedRun, int> prepare_run(const Options& options);

// Writes the state dump if asked for; the run's exit code.
int finish_run(PreparedRun& run, const Options& options);

}  // namespace game
