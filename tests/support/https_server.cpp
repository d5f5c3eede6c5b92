/*
 * Gives tests an HTTPS server on the loopback address: openssl makes a self-signed certificate
 * valid for two days, a Python script is started with it and prints its port first, and the
 * destructor kills it. A step that fails is reported as a test failure and leaves the object
 * without a usable server. closed_port gives the opposite, a port where nothing answers.
 */
#include "support/https_server.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <vector>

extern char** environ;

namespace testing_support {
namespace {

// Runs a program found on PATH with its output dropped; its exit code, or -1.
int run_quietly(std::vector<std::string> args) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1;
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

// Clients match a host against subjectAltName, so both forms go in there: localhost with the IP
// gives DNS:localhost,IP:127.0.0.1.
bool make_certificate(const std::filesystem::path& cert, const std::filesystem::path& key,
                      const std::string& name, bool with_loopback_ip) {
    std::string names = "subjectAltName=DNS:" + name;
    if (with_loopback_ip) names += ",IP:127.0.0.1";
    const int code =
        run_quietly({"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt",
                     "ec_paramgen_curve:prime256v1", "-nodes", "-keyout", key.string(), "-out",
                     cert.string(), "-days", "2", "-subj", "/CN=" + name, "-addext", names});
    EXPECT_EQ(code, 0) << "openssl could not make a certificate";
    return code == 0;
}

LocalHttpsServer::LocalHttpsServer(const std::filesystem::path& folder,
                                   const std::string& cert_name)
    : cert_(folder / (cert_name + ".crt")), key_(folder / (cert_name + ".key")) {
    // Only localhost gets the loopback IP. The url method addresses the server by that IP, so
    // under another name the certificate does not match the address.
    if (!make_certificate(cert_, key_, cert_name, cert_name == "localhost")) return;
    int pipe_fds[2];
    if (::pipe2(pipe_fds, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "pipe: " << std::strerror(errno);
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDOUT_FILENO);
    std::vector<std::string> args{"python3", HTTPS_SERVER_SCRIPT, cert_.string(), key_.string()};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const int spawned = ::posix_spawnp(&pid_, "python3", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipe_fds[1]);
    if (spawned != 0) {
        // After a failed spawn the value of pid_ is unspecified; -1 makes the destructor leave it
        // alone.
        pid_ = -1;
        ::close(pipe_fds[0]);
        ADD_FAILURE() << "cannot start python3: " << std::strerror(spawned);
        return;
    }
    // The first line is the port; a server that says nothing in 10 s is broken.
    std::string line;
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The port may arrive in pieces, so text is gathered until a newline. The 200 ms poll lets a
    // silent server run into the deadline instead of blocking the read.
    while (line.find('\n') == std::string::npos && std::chrono::steady_clock::now() < give_up) {
        pollfd p{pipe_fds[0], POLLIN, 0};
        if (::poll(&p, 1, 200) <= 0) continue;
        char buffer[64];
        const ssize_t got = ::read(pipe_fds[0], buffer, sizeof buffer);
        if (got <= 0) break;
        line.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(pipe_fds[0]);
    // atoi stops at the newline and yields 0 for empty or non-numeric text, so a server that died
    // early fails the check below.
    port_ = std::atoi(line.c_str());
    EXPECT_GT(port_, 0) << "the local HTTPS server did not start";
}

LocalHttpsServer::~LocalHttpsServer() {
    // kill with 0 or -1 would signal a whole set of processes, so this check must come first.
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
}

// The path is joined straight to the port, so it must begin with a slash.
std::string LocalHttpsServer::url(const std::string& path) const {
    return "https://127.0.0.1:" + std::to_string(port_) + path;
}

int closed_port() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel pick a free port, which getsockname then reads back. The socket never
    // listens and is closed before returning, so a connection there is refused unless another
    // process takes the port meanwhile. A result of 0 means none was obtained.
    address.sin_port = 0;
    socklen_t size = sizeof address;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0) {
        port = ntohs(address.sin_port);
    }
    ::close(fd);
    return port;
}

}  // namespace testing_support
