#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/routine.h"

namespace engine {

class World;

// How a world's HTTP GETs behave.
struct NetConfig {
    float connect_timeout = 5.0f;  // [Limit: > 0] [Units: s of wall time]
    float total_timeout = 10.0f;   // [Limit: > 0] [Units: s of wall time] the whole exchange
    int max_redirects = 3;         // [Limit: 0..20]
    std::string ca_file;           // certificates to trust instead of the system's; empty: system
    // A simulated outage: every GET fails without touching the network while
    // the run's unscaled time is below this. Negative: the whole run.
    double offline_until = 0.0;             // [Units: s]
    std::size_t max_body_bytes = 1u << 20;  // kept of a reply; the rest is read and dropped
};

// One GET. Completes on the main thread between frames; a routine waits on it
// with `co_await request->done()`. The GET lasts while someone holds the
// request: once the last holder lets go (its routine destroyed with its object
// or scene), the desktop backend aborts the transfer within a second instead
// of running it to its timeout.
class HttpRequest {
public:
    const std::string& url() const { return url_; }
    AsyncOperation& done() { return done_; }
    // Empty when the page was fetched (a 2xx or 3xx answer at the end of any
    // redirects); otherwise what went wrong. Valid once done.
    const std::string& error() const { return error_; }
    long status() const { return status_; }  // the HTTP status, 0 without an answer
    const std::string& body() const { return body_; }

private:
    friend class Net;
    std::string url_;
    AsyncOperation done_;
    std::string error_;
    long status_ = 0;
    std::string body_;
};

// HTTP GET on libcurl: HTTPS only (redirects too), certificates and host names
// checked, connect and total timeouts, a bounded number of redirects, no
// signals. Each GET runs on its own worker thread; results wait in a queue
// until deliver_completed() hands them over on the main thread. A per-world
// service: world.service<Net>(). The browser build's backend, without threads,
// is http_get_web.cpp.
class Net {
public:
    explicit Net(World& world);
    Net(const Net&) = delete;
    Net& operator=(const Net&) = delete;
    // Aborts the GETs still running and waits a moment for their threads; a
    // thread stuck past that is left to end on its own (logged), so a GET can
    // never keep the game from exiting.
    ~Net();

    void configure(const NetConfig& config) { config_ = config; }
    const NetConfig& config() const { return config_; }
    // The simulated outage is on.
    bool offline() const;

    // Starts a GET of `url`. A refused address (not HTTPS) or an outage
    // completes it with an error at the next delivery, without a thread.
    std::shared_ptr<HttpRequest> get(const std::string& url);

    // Completes the GETs that finished since the last call. Main thread, between frames.
    void deliver_completed();
    // GETs started and not yet delivered.
    std::size_t in_flight() const { return in_flight_; }

private:
    struct Finished {
        std::weak_ptr<HttpRequest> request;  // gone when nobody waits for it any more
        std::string error;
        long status = 0;
        std::string body;
    };
    // The backend's half of get(), for an HTTPS address while the network is
    // up: http_get.cpp on a worker thread, http_get_web.cpp through the browser.
    void start_transfer(const std::shared_ptr<HttpRequest>& request);
    void reap_workers();
    void finish(Finished finished);
    // Completes each request with its result (both backends' delivery).
    void hand_over(std::vector<Finished>& ready);

    World& world_;
    NetConfig config_;
#ifdef __EMSCRIPTEN__
    // The browser's fetches (http_get_web.cpp): answers arrive on the main
    // thread between frames; those still out when the service goes are orphaned.
    struct Pending;
    std::vector<std::shared_ptr<Pending>> pending_;
    std::vector<Finished> finished_;
#else
    // What the workers share with the service. Each worker holds it too, so
    // one left behind when the service goes never touches a Net that is gone.
    struct Shared {
        std::atomic<bool> cancel{false};
        std::mutex mutex;
        std::vector<Finished> finished;  // guarded by mutex
    };
    static void run_transfer(const std::weak_ptr<HttpRequest>& request, const std::string& url,
                             const NetConfig& config, Shared& shared);
    static void finish(Shared& shared, Finished finished);
    std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
    struct Worker {
        std::shared_ptr<std::atomic<bool>> ended;
        std::thread thread;
    };
    std::vector<Worker> workers_;
#endif
    std::size_t in_flight_ = 0;
};

}  // namespace engine
