#include "support/game_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

extern char** environ;

namespace testing_support {
namespace {

constexpr auto kHangGuard = std::chrono::seconds(90);

}  // namespace

int run_game_until(const std::vector<std::string>& args, const std::string& marker,
                   std::chrono::milliseconds after, std::string& output) {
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
    std::chrono::steady_clock::time_point stop_at = std::chrono::steady_clock::time_point::max();
    bool stopped = false;
    char buffer[4096];
    for (;;) {
        pollfd p{fds[0], POLLIN, 0};
        if (::poll(&p, 1, 50) > 0) {
            const ssize_t got = ::read(fds[0], buffer, sizeof buffer);
            if (got <= 0) break;
            output.append(buffer, static_cast<std::size_t>(got));
            if (!marker.empty() && stop_at == std::chrono::steady_clock::time_point::max() &&
                output.find(marker) != std::string::npos) {
                stop_at = std::chrono::steady_clock::now() + after;
            }
        }
        const auto now = std::chrono::steady_clock::now();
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
