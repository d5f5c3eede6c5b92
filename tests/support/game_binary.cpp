/*
 * Runs the game binary as a child process with both output streams joined in one pipe, collects
 * the text until the pipe closes, then reaps the child and splits the text into lines. Runs that
 * name no settings file get one derived from the shipped settings, written once per test process.
 * Small helpers read and write whole files.
 */
#include "support/game_binary.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>

#include "support/test_world.h"

extern char** environ;

namespace testing_support {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Only a guard against a hung child; every run here is a few seconds of game time.
constexpr auto kHangGuard = std::chrono::seconds(120);

}  // namespace

// The folder is declared before the file path because the path's initialiser writes into it. Both
// are static, so the file is written on the first call and the same path serves later runs.
const fs::path& quiet_ads_settings() {
    static const TempDir folder;
    static const fs::path file = [] {
        std::ifstream in(fs::path(GAME_CONTENT_DIR) / "settings.json");
        json settings = json::parse(in, nullptr, false);
        // With exceptions off, a missing or malformed file parses to a discarded value; an empty
        // object takes its place, so the result then holds just the one key set below.
        if (!settings.is_object()) settings = json::object();
        settings["ads_load_seconds"] = 600;
        const fs::path written = folder.path() / "quiet_ads.json";
        std::ofstream(written) << settings.dump(1);
        return written;
    }();
    return file;
}

GameRun run_game(std::vector<std::string> args) {
    if (std::find(args.begin(), args.end(), "--settings") == args.end()) {
        args.insert(args.begin(), {"--settings", quiet_ads_settings().string()});
    }
    GameRun run;
    int pipe_fds[2];
    // O_CLOEXEC keeps the raw pipe ends out of the child, while the copies dup2 makes on standard
    // output and error carry no such flag and survive the exec.
    if (::pipe2(pipe_fds, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "pipe: " << std::strerror(errno);
        return run;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDERR_FILENO);

    std::vector<std::string> argv_text{GAME_BINARY_PATH};
    argv_text.insert(argv_text.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& arg : argv_text) argv.push_back(arg.data());
    argv.push_back(nullptr);

    pid_t pid = 0;
    const int spawned =
        ::posix_spawn(&pid, GAME_BINARY_PATH, &actions, nullptr, argv.data(), environ);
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
        // A silent child would block a plain read; waking each second lets the hang guard be
        // checked.
        const int ready = ::poll(&p, 1, 1000);
        if (ready < 0 && errno != EINTR) break;
        if (ready > 0) {
            const ssize_t got = ::read(pipe_fds[0], buffer, sizeof buffer);
            if (got < 0 && errno == EINTR) continue;
            // Zero is end of file, which can arrive only because the parent closed its own write
            // end above; the child's copies close when it exits.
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
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A child ended by a signal, the guard's SIGKILL included, leaves exit_code at -1.
    if (WIFEXITED(status)) run.exit_code = WEXITSTATUS(status);
    std::istringstream in(run.output);
    for (std::string line; std::getline(in, line);) run.lines.push_back(line);
    return run;
}

json read_json(const fs::path& file) {
    std::ifstream in(file);
    json parsed = json::parse(in, nullptr, false);
    EXPECT_FALSE(parsed.is_discarded()) << file << " is not JSON";
    return parsed;
}

void write_file(const fs::path& file, const std::string& text) {
    std::ofstream out(file, std::ios::binary);
    out << text;
}

std::string read_file(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace testing_support
