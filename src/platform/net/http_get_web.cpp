// HTTP GET in the browser, through its fetch machinery (emscripten_fetch):
// no worker threads, the answer arrives from the page's event loop and waits,
// as on the desktop, for deliver_completed() between frames. The browser keeps
// the certificate checks and follows redirects itself; the total timeout,
// the HTTPS-only rule, the simulated outage and the body cap are ours.
#include <emscripten/fetch.h>

#include <cmath>
#include <cstring>

#include "platform/core/world.h"
#include "platform/net/http_get.h"

namespace engine {

// One fetch in flight; `net` is cleared when the service goes first.
struct Net::Pending {
    Net* net = nullptr;
    std::shared_ptr<HttpRequest> request;
    std::size_t max_body = 0;
};

Net::~Net() {
    // An XHR cannot be stopped without its callbacks touching freed memory;
    // its timeout ends it, and the answer is then dropped.
    for (const std::shared_ptr<Pending>& pending : pending_) pending->net = nullptr;
}

void Net::start_transfer(const std::shared_ptr<HttpRequest>& request) {
    auto pending = std::make_shared<Pending>();
    pending->net = this;
    pending->request = request;
    pending->max_body = config_.max_body_bytes;
    pending_.push_back(pending);

    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    std::strcpy(attr.requestMethod, "GET");
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
    attr.timeoutMSecs = static_cast<unsigned long>(
        std::lround(static_cast<double>(config_.total_timeout) * 1000.0));
    attr.userData = new std::shared_ptr<Pending>(pending);
    const auto answered = [](emscripten_fetch_t* fetch) {
        auto* held = static_cast<std::shared_ptr<Pending>*>(fetch->userData);
        const std::shared_ptr<Pending> pending = std::move(*held);
        delete held;
        Net* net = pending->net;
        if (net) {
            std::erase(net->pending_, pending);
            const long status = fetch->status;
            std::string error;
            if (status == 0) {
                error = "no answer (network error, timeout or refused by the browser)";
            } else if (status >= 400) {
                error = "The requested URL returned error: " + std::to_string(status);
            }
            std::string body;
            if (error.empty() && fetch->data) {
                const std::size_t bytes = static_cast<std::size_t>(fetch->numBytes);
                body.assign(fetch->data, std::min(bytes, pending->max_body));
            }
            net->finish({pending->request, std::move(error), status, std::move(body)});
        }
        emscripten_fetch_close(fetch);
    };
    attr.onsuccess = answered;
    attr.onerror = answered;
    emscripten_fetch(&attr, request->url().c_str());
}

void Net::finish(Finished finished) {
    if (finished.error.empty() && finished.status == 0) finished.error = "no answer";
    finished_.push_back(std::move(finished));
}

void Net::deliver_completed() {
    std::vector<Finished> ready;
    ready.swap(finished_);
    hand_over(ready);
}

}  // namespace engine
