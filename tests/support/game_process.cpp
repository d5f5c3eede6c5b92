/*
 * Starts the game binary as a child process whose standard output and error share one pipe, then
 * hands back its exit code and text. run_game splits that text into lines and can replace the
 * environment; run_game_until can interrupt the child some time after a marker appears. Scripted
 * runs go through run_game_until and also parse the state the game dumps into a temporary folder.
 * The two spawning functions follow the same order: open pipe, spawn, close the write end, read to
 * the end of output, then reap the child.
 */
#include "support/game_process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>

#include "support/gl_context.h"
#include "support/test_world.h"

// POSIX leaves this declaration to the program. Passing it to posix_spawn is how variables set
// with setenv, such as those of prepare_offscreen_runs, reach the game.
extern char** environ;

namespace testing_support {
namespace {

// Only a guard against a hung child; every run here is a few seconds of game time.
constexpr auto kHangGuard = std::chrono::seconds(120);

}  // namespace

// The file is written on the first call and reused after that. The folder is static as well, and
// declared first, so it exists before the file is written and stays until the test process exits.
const std::filesystem::path& quiet_ads_settings() {
    static const TempDir folder;
    static const std::filesystem::path file = [] {
        std::ifstream in(std::filesystem::path(GAME_CONTENT_DIR) / "settings.json");
        nlohmann::json settings = nlohmann::json::parse(in, nullptr, false);
        // Parsing without exceptions yields a discarded value for a missing or broken file;
        // starting from an empty object still lets the ads setting be written.
        if (!settings.is_object()) settings = nlohmann::json::object();
        settings["ads_load_seconds"] = 600;
        const std::filesystem::path written = folder.path() / "quiet_ads.json";
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before a game can open it.
        std::ofstream(written) << settings.dump(1);
        return written;
    }();
    return file;
}

GameRun run_game(std::vector<std::string> args,
                 const std::optional<std::vector<std::string>>& environment) {
    // Only a separate argument equal to "--settings" counts as naming a settings file.
    if (std::find(args.begin(), args.end(), "--settings") == args.end()) {
        args.insert(args.begin(), {"--settings", quiet_ads_settings().string()});
    }
    GameRun run;
    int pipe_fds[2];
    // O_CLOEXEC keeps the original descriptors out of the child. The copies dup2 makes onto
    // standard output and error lack the flag, so they stay open there.
    if (::pipe2(pipe_fds, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "pipe: " << std::strerror(errno);
        return run;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDERR_FILENO);

    // argv points into these strings, so the list must be complete before the first data() call
    // and must not change until the spawn is done.
    std::vector<std::string> argv_text{GAME_BINARY_PATH};
    argv_text.insert(argv_text.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& arg : argv_text) argv.push_back(arg.data());
    argv.push_back(nullptr);

    // An environment that is given but empty starts the game with no variables at all; one that is
    // not given selects environ below.
    std::vector<std::string> env_text = environment.value_or(std::vector<std::string>());
    std::vector<char*> env;
    for (std::string& entry : env_text) env.push_back(entry.data());
    env.push_back(nullptr);

    pid_t pid = 0;
    const int spawned = ::posix_spawn(&pid, GAME_BINARY_PATH, &actions, nullptr, argv.data(),
                                      environment ? env.data() : environ);
    // The parent must close its write end as well, because read reports the end of output only
    // when no writer is left.
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipe_fds[1]);
    if (spawned != 0) {
        ::close(pipe_fds[0]);
        ADD_FAILURE() << "cannot start " << GAME_BINARY_PATH << ": " << std::strerror(spawned);
        return run;
    }

    const auto give_up = std::chrono::steady_clock::now() + kHangGuard;
    char buffer[4096];
    for (;;) {
        pollfd p{pipe_fds[0], POLLIN, 0};
        // The one-second timeout lets the hang check below run even while the game prints nothing.
        const int ready = ::poll(&p, 1, 1000);
        if (ready < 0 && errno != EINTR) break;
        if (ready > 0) {
            const ssize_t got = ::read(pipe_fds[0], buffer, sizeof buffer);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) break;
            run.output.append(buffer, static_cast<std::size_t>(got));
        }
        if (std::chrono::steady_clock::now() > give_up) {
            ::kill(pid, SIGKILL);
            ADD_FAILURE() << "the game did not finish; killed it";
            break;
        }
    }
    ::close(pipe_fds[0]);

    int status = 0;
    // Reaps the child in every case, a killed one included, so no zombie is left; a signal
    // arriving during the wait only repeats it.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status)) run.exit_code = WEXITSTATUS(status);
    std::istringstream in(run.output);
    // getline drops the newline, so "a\nb\n" gives two lines and no empty third; a last line
    // without a newline still counts.
    for (std::string line; std::getline(in, line);) run.lines.push_back(line);
    return run;
}

// The result refers into `dump`, which must outlive it. A discarded dump has no "objects" and so
// takes the failure path.
const nlohmann::json& dumped_object(const nlohmann::json& dump, const std::string& path) {
    if (dump.contains("objects")) {
        for (const nlohmann::json& o : dump["objects"]) {
            if (o["path"] == path) return o;
        }
    }
    static const nlohmann::json none = nlohmann::json::object();
    ADD_FAILURE() << "no " << path << " in the dump";
    return none;
}

int ScriptedRun::count_named(const std::string& name) const {
    int n = 0;
    if (state.contains("objects")) {
        for (const nlohmann::json& o : state["objects"]) n += o["name"] == name;
    }
    return n;
}

ScriptedRun run_game_script(const std::string& script, const std::string& seconds) {
    return run_game_script_with(script, seconds, {});
}

ScriptedRun run_game_script_with(const std::string& script, const std::string& seconds,
                                 const std::vector<std::string>& more_args) {
    // The folder goes away on return, so the dump is parsed into `run` before that.
    TempDir dir;
    const std::filesystem::path file = dir.path() / "script.txt";
    write_file(file, script);
    const std::filesystem::path dump = dir.path() / "state.json";
    ScriptedRun run;
    std::vector<std::string> args{"--headless",   "--settings",  quiet_ads_settings().string(),
                                  "--scene",      "2",           "--seconds",
                                  seconds,        "--data-dir",  (dir.path() / "data").string(),
                                  "--dump-state", dump.string(), "--input",
                                  file.string()};
    args.insert(args.end(), more_args.begin(), more_args.end());
    // With an empty marker no SIGINT is sent: the game ends through "--seconds", or is killed by
    // the hang guard.
    run.code = run_game_until(args, "", std::chrono::milliseconds(0), run.output);
    std::ifstream in(dump);
    run.state = nlohmann::json::parse(in, nullptr, false);
    return run;
}

std::string prepare_offscreen_runs(const char* audio_driver) {
    const GlContext& gl = shared_gl_context();
    // Probing for a context first gives the test a reason to skip before this function changes any
    // variable itself.
    if (!gl.context) return "no OpenGL context on this machine: " + gl.failure;
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", audio_driver, 1);
    setenv("ASAN_OPTIONS", "detect_leaks=0:abort_on_error=1", 1);
    return "";
}

std::filesystem::path screenshot_dir() {
    const auto dir = std::filesystem::path(GAME_BINARY_PATH).parent_path() / "screenshots";
    std::filesystem::create_directories(dir);
    return dir;
}

// An unreadable file records a test failure but does not stop the test; the caller gets a
// discarded value.
nlohmann::json read_json(const std::filesystem::path& file) {
    std::ifstream in(file);
    nlohmann::json parsed = nlohmann::json::parse(in, nullptr, false);
    EXPECT_FALSE(parsed.is_discarded()) << file << " is not JSON";
    return parsed;
}

void write_file(const std::filesystem::path& file, const std::string& text) {
    std::ofstream out(file, std::ios::binary);
    out << text;
}

std::string read_file(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Text is appended to `output`, which is not cleared first. A failed pipe or spawn returns -1
// without recording a test failure.
int run_game_until(const std::vector<std::string>& args, const std::string& marker,
                   std::chrono::milliseconds after, std::string& output,
                   const std::function<void(pid_t)>& watch) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);
    std::vector<std::string> text{GAME_BINARY_PATH};
    text.insert(text.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : text) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int spawned =
        ::posix_spawn(&pid, GAME_BINARY_PATH, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (spawned != 0) {
        ::close(fds[0]);
        return -1;
    }
    const auto give_up = std::chrono::steady_clock::now() + kHangGuard;
    // max() stands for "marker not seen yet", so the comparison with stop_at below cannot hold
    // until the marker sets a real time.
    std::chrono::steady_clock::time_point stop_at = std::chrono::steady_clock::time_point::max();
    bool stopped = false;
    char buffer[4096];
    for (;;) {
        pollfd p{fds[0], POLLIN, 0};
        if (::poll(&p, 1, 50) > 0) {
            const ssize_t got = ::read(fds[0], buffer, sizeof buffer);
            if (got <= 0) break;
            output.append(buffer, static_cast<std::size_t>(got));
            // The search covers all text so far, so a marker split over two reads, "rea" then
            // "dy", is still found.
            if (!marker.empty() && stop_at == std::chrono::steady_clock::time_point::max() &&
                output.find(marker) != std::string::npos) {
                stop_at = std::chrono::steady_clock::now() + after;
            }
        }
        if (watch) watch(pid);
        const auto now = std::chrono::steady_clock::now();
        // SIGINT goes out once, and the loop keeps reading so that the game's closing output is
        // collected and cannot block on a full pipe.
        if (!stopped && now >= stop_at) {
            ::kill(pid, SIGINT);
            stopped = true;
        }
        if (now > give_up) {
            ::kill(pid, SIGKILL);
            break;
        }
    }
    ::close(fds[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace testing_support
