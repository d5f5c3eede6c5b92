#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>

namespace testing_support {

// A throwaway certificate made by openssl for `name` (a DNS name, and also
// 127.0.0.1 when `with_loopback_ip`); false (with a test failure) if openssl
// cannot make one.
bool make_certificate(const std::filesystem::path& cert, const std::filesystem::path& key,
                      const std::string& name, bool with_loopback_ip);

// A local HTTPS server on 127.0.0.1 (support/https_server.py) with its own
// certificate in `folder`, started by the constructor and killed by the
// destructor. Nothing leaves this machine.
class LocalHttpsServer {
public:
    explicit LocalHttpsServer(const std::filesystem::path& folder,
                              const std::string& cert_name = "localhost");
    ~LocalHttpsServer();
    LocalHttpsServer(const LocalHttpsServer&) = delete;
    LocalHttpsServer& operator=(const LocalHttpsServer&) = delete;

    bool running() const { return port_ > 0; }
    int port() const { return port_; }
    // "https://127.0.0.1:<port><path>"
    std::string url(const std::string& path = "/") const;
    // The certificate to trust to reach it.
    const std::filesystem::path& certificate() const { return cert_; }

private:
    std::filesystem::path cert_, key_;
    pid_t pid_ = -1;
    int port_ = 0;
};

// A loopback port nothing listens on (bound once, then closed).
int closed_port();

}  // namespace testing_support
