#pragma once

#include <sys/types.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

// Runs the built game binary as a player or CI would, and reads what it prints and the files it
// leaves behind.
namespace testing_support {

struct GameRun {
    int exit_code = -1;  // -1: did not exit normally
    std::string output;  // standard output and standard error, interleaved
    std::vector<std::string> lines;

    int count(const std::string& line) const {
        return static_cast<int>(std::count(lines.begin(), lines.end(), line));
    }
    int count_containing(const std::string& fragment) const {
        return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&](const auto& l) {
            return l.find(fragment) != std::string::npos;
        }));
    }
    // Index of the first line equal to `line`, or -1.
    int index_of(const std::string& line) const {
        const auto found = std::find(lines.begin(), lines.end(), line);
        return found == lines.end() ? -1 : static_cast<int>(found - lines.begin());
    }
};

// The shipped settings with ads that never finish loading, for runs about
// something else: a start-up interstitial would cover the screen and take
// the script's touches.
const std::filesystem::path& quiet_ads_settings();

// Runs the game to its end (killing it, and failing the test, if it hangs),
// with quiet ads unless `args` name a settings file. `environment`, when
// given, replaces the test's own ("NAME=value" entries).
GameRun run_game(std::vector<std::string> args,
                 const std::optional<std::vector<std::string>>& environment = std::nullopt);

// Starts the game binary with `args`, its output captured; once a line
// holding `marker` shows up, waits `after` and sends SIGINT, which ends a
// clock-paced run cleanly; with an empty marker the game ends by itself.
// `watch`, when given, is called with the game's process id about every
// 50 ms while it runs. Killed when it hangs. Returns the exit code, -1 when
// it did not exit normally.
int run_game_until(const std::vector<std::string>& args, const std::string& marker,
                   std::chrono::milliseconds after, std::string& output,
                   const std::function<void(pid_t)>& watch = {});

// The object at `path` in a state dump; a test failure and an empty object
// when the dump has none.
const nlohmann::json& dumped_object(const nlohmann::json& dump, const std::string& path);

// A headless run of the game scene with a timed input script, for `seconds`
// of game time, and the state it dumped at the end (discarded when none was
// readable); the second adds `more_args` to the command line.
struct ScriptedRun {
    int code = -1;
    std::string output;
    nlohmann::json state;

    const nlohmann::json& object(const std::string& path) const {
        return dumped_object(state, path);
    }
    int count_named(const std::string& name) const;
};
ScriptedRun run_game_script(const std::string& script, const std::string& seconds);
ScriptedRun run_game_script_with(const std::string& script, const std::string& seconds,
                                 const std::vector<std::string>& more_args);

// Makes the game runs this test starts windowed on SDL's offscreen driver (a
// real GL context on Mesa, no display), their sound going to `audio_driver`
// and LeakSanitizer quiet (Mesa's drivers keep allocations it reports once
// SDL unloads them at exit; they are not the game's). Empty, or why this
// machine cannot draw, for the test to skip.
std::string prepare_offscreen_runs(const char* audio_driver = "dummy");
// Where screenshots for a person to look at are kept: beside the test binary.
std::filesystem::path screenshot_dir();

nlohmann::json read_json(const std::filesystem::path& file);
void write_file(const std::filesystem::path& file, const std::string& text);
std::string read_file(const std::filesystem::path& file);

}  // namespace testing_support
