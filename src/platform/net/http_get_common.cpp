// What both HTTP backends share: the HTTPS-only rule and the simulated outage,
// checked before a backend starts anything.
#include <cctype>
#include <string_view>

#include "platform/core/json_text.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/net/http_get.h"

namespace engine {
namespace {

bool is_https(const std::string& url) {
    constexpr std::string_view scheme = "https://";
    if (url.size() <= scheme.size()) return false;
    for (std::size_t i = 0; i < scheme.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(url[i])) != scheme[i]) return false;
    }
    return true;
}

}  // namespace

Net::Net(World& world) : world_(world) {}

bool Net::offline() const {
    if (config_.offline_until < 0.0) return true;
    return world_.time().unscaled_time < config_.offline_until;
}

std::shared_ptr<HttpRequest> Net::get(const std::string& url) {
    auto request = std::make_shared<HttpRequest>();
    request->url_ = url;
    // Counted before the branches because refusals also queue a Finished, and hand_over counts
    // down once per entry.
    ++in_flight_;
    if (!is_https(url)) {
        log::write("HTTP GET refused, only HTTPS addresses are fetched: \"" + clip_text(url) +
                   "\"");
        // Queued rather than completed here, so the caller holds the request before its done()
        // completes.
        finish({request, "refused: not an HTTPS address", 0, {}});
    } else if (offline()) {
        finish({request, "no network (simulated outage)", 0, {}});
    } else {
        start_transfer(request);
    }
    return request;
}

void Net::hand_over(std::vector<Finished>& ready) {
    for (Finished& f : ready) {
        // Counted down before the expiry test; otherwise an abandoned GET would stay in
        // in_flight() for good.
        --in_flight_;
        // The lock keeps the request alive through this pass, even if its last outside holder lets
        // go.
        const std::shared_ptr<HttpRequest> request = f.request.lock();
        if (!request) continue;  // nobody waits for it
        request->error_ = std::move(f.error);
        request->status_ = f.status;
        request->body_ = std::move(f.body);
        // Completed last, so a routine waiting on done() finds error, status and body already in
        // place.
        request->done_.complete();
    }
}

}  // namespace engine
