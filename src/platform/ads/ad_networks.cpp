/*
 * Simulates two ad networks whose answers arrive later through one timed queue. A request hands a
 * closure to post(), and deliver_due() runs it once the clock reaches its time, so callbacks do
 * not run inside the call that caused them. Both networks share one overlay, which holds a single
 * ad at a time, and its clicks, countdown and closing come back through the same queue. The first
 * network reports to listener handles, while the second raises events on ad objects that the
 * queued closures keep alive.
 */
#include "platform/ads/ad_networks.h"

#include <algorithm>

#include "platform/core/world.h"
#include "platform/net/http_get.h"

namespace engine {

const char* error_name(FirstInitError error) {
    switch (error) {
        case FirstInitError::InternalError:
            return "INTERNAL_ERROR";
        case FirstInitError::InvalidArgument:
            return "INVALID_ARGUMENT";
        case FirstInitError::AdBlockerDetected:
            return "AD_BLOCKER_DETECTED";
    }
    // Reached only for a value outside the enumerators; without a default label a compiler can
    // still warn when a new one is left out.
    return "UNKNOWN";
}

const char* error_name(FirstLoadError error) {
    switch (error) {
        case FirstLoadError::InitializeFailed:
            return "INITIALIZE_FAILED";
        case FirstLoadError::InternalError:
            return "INTERNAL_ERROR";
        case FirstLoadError::InvalidArgument:
            return "INVALID_ARGUMENT";
        case FirstLoadError::NoFill:
            return "NO_FILL";
        case FirstLoadError::Timeout:
            return "TIMEOUT";
    }
    return "UNKNOWN";
}

const char* error_name(FirstShowError error) {
    switch (error) {
        case FirstShowError::NotInitialized:
            return "NOT_INITIALIZED";
        case FirstShowError::NotReady:
            return "NOT_READY";
        case FirstShowError::VideoPlayerError:
            return "VIDEO_PLAYER_ERROR";
        case FirstShowError::InvalidArgument:
            return "INVALID_ARGUMENT";
        case FirstShowError::NoConnection:
            return "NO_CONNECTION";
        case FirstShowError::AlreadyShowing:
            return "ALREADY_SHOWING";
        case FirstShowError::InternalError:
            return "INTERNAL_ERROR";
    }
    return "UNKNOWN";
}

// ---- AdNetworks

AdNetworks::AdNetworks(World& world) : world_(world), overlay_(world.time()) {}

double AdNetworks::now() const { return world_.time().unscaled_time; }

void AdNetworks::post(float delay, std::function<void()> event) {
    // A negative delay counts as zero. The running number settles the order of events that share a
    // due time.
    queue_.push_back({now() + std::max(0.0f, delay), next_order_++, std::move(event)});
}

std::string AdNetworks::draw_load_failure() {
    // FirstAdNetwork::load() compares against this exact text to choose its error code, so both
    // strings must change together.
    if (world_.service<Net>().offline()) return "no network connection";
    if (behaviour_.fill_rate >= 1.0f) return "";
    // A random number is drawn only for a rate strictly between 0 and 1, so the two extremes leave
    // the generator's sequence where it was.
    if (behaviour_.fill_rate <= 0.0f || random_.value() > behaviour_.fill_rate) {
        return "no ad to show (no fill)";
    }
    return "";
}

void AdNetworks::deliver_due() {
    // Ticking first means that a countdown ending now queues its event in time for this same
    // delivery.
    overlay_.tick(now());
    // Only what is due now and was raised before this call; handlers that
    // raise events wait for the next delivery.
    const double time = now();
    std::vector<Pending> due;
    due.swap(due_);
    later_.clear();
    // Splits the queue into what is due and what must wait; the tolerance lets an event through
    // when rounding puts it a hair after the current time.
    for (Pending& p : queue_) (p.due <= time + 1e-9 ? due : later_).push_back(std::move(p));
    // The queue is replaced before any handler runs, so a handler's post() appends to it and not
    // to the list being walked.
    queue_.swap(later_);
    later_.clear();
    // Due time comes first: if both are late, an event due at 1.0 runs before one due at 1.5 even
    // if it was posted second. std::sort is not stable, hence the explicit tie-break.
    std::sort(due.begin(), due.end(), [](const Pending& a, const Pending& b) {
        return a.due != b.due ? a.due < b.due : a.order < b.order;
    });
    for (Pending& p : due) p.event();
    // Clearing releases what the closures captured, and the swap then hands the storage back for
    // the next call.
    due.clear();
    due_.swap(due);
}

// ---- The first network

void FirstAdNetwork::initialize(const std::string& game_id, bool test_mode,
                                Handle<FirstInitListener> listener) {
    // A caller arriving during set-up only joins the waiting list; its game identifier and test
    // flag are ignored.
    if (state_ == State::Starting) {
        waiting_.push_back(std::move(listener));
        return;
    }
    // Set-up is already settled, so the stored outcome is reported again. A failure is final too:
    // nothing here returns the state to None.
    if (state_ != State::None) {
        networks_.post(0.0f, [this, listener] { report(listener); });
        return;
    }
    state_ = State::Starting;
    game_id_ = game_id;
    test_mode_ = test_mode;
    waiting_.push_back(std::move(listener));
    const AdBehaviour& b = networks_.behaviour();
    // init_fails is captured at the time of the call, and an empty game identifier is noticed only
    // when the set-up time has passed. If both apply, the simulated failure is the one reported.
    networks_.post(b.init_seconds, [this, fails = b.init_fails] {
        if (fails || game_id_.empty()) {
            state_ = State::Failed;
            error_ = fails ? FirstInitError::InternalError : FirstInitError::InvalidArgument;
            error_message_ = fails ? "initialisation failed (simulated)" : "no game identifier";
        } else {
            state_ = State::Ready;
        }
        // The state is settled before anyone is told, so a listener can call load() straight from
        // its success callback.
        const std::vector<Handle<FirstInitListener>> told = std::move(waiting_);
        waiting_.clear();
        for (const auto& l : told) report(l);
    });
}

void FirstAdNetwork::report(const Handle<FirstInitListener>& listener) const {
    if (!listener) return;
    if (state_ == State::Ready) {
        listener->on_initialization_complete();
    } else {
        listener->on_initialization_failed(error_, error_message_);
    }
}

bool FirstAdNetwork::loaded(const std::string& placement) const {
    return std::find(loaded_.begin(), loaded_.end(), placement) != loaded_.end();
}

void FirstAdNetwork::load(const std::string& placement, Handle<FirstLoadListener> listener) {
    if (!initialized()) {
        networks_.post(0.0f, [placement, listener] {
            if (listener) {
                listener->on_ad_failed_to_load(placement, FirstLoadError::InitializeFailed,
                                               "the network is not initialised");
            }
        });
        return;
    }
    // The outcome is drawn when the wait ends, so the connection and fill rate of that moment
    // decide it, not those at the call.
    networks_.post(networks_.behaviour().load_seconds, [this, placement, listener] {
        const std::string failure = networks_.draw_load_failure();
        if (!failure.empty()) {
            const bool offline = failure == "no network connection";
            if (listener) {
                listener->on_ad_failed_to_load(
                    placement, offline ? FirstLoadError::Timeout : FirstLoadError::NoFill, failure);
            }
            return;
        }
        // A placement is held at most once: two loads before a show still give one show.
        if (!loaded(placement)) loaded_.push_back(placement);
        if (listener) listener->on_ad_loaded(placement);
    });
}

void FirstAdNetwork::show(const std::string& placement, Handle<FirstShowListener> listener) {
    // This lambda may borrow the arguments because it is called only before show() returns; the
    // queued one runs later and needs its own copies.
    auto fail = [&](FirstShowError error, std::string message) {
        networks_.post(0.0f, [placement, listener, error, message] {
            if (listener) listener->on_show_failure(placement, error, message);
        });
    };
    if (!initialized())
        return fail(FirstShowError::NotInitialized, "the network is not initialised");
    if (!loaded(placement))
        return fail(FirstShowError::NotReady, "placement " + placement + " is not ready");
    // Checked before the placement is used up, so a show refused because of another ad leaves this
    // one loaded.
    if (networks_.overlay().up())
        return fail(FirstShowError::AlreadyShowing, "an ad is on the screen");
    std::erase(loaded_, placement);  // a loaded ad shows once
    AdOverlay::Show show;
    show.title = test_mode_ ? "First network test ad" : "First network ad";
    show.seconds = networks_.behaviour().show_seconds;
    show.on_click = [this, placement, listener] {
        networks_.post(0.0f, [placement, listener] {
            if (listener) listener->on_show_click(placement);
        });
    };
    show.on_close = [this, placement, listener](bool watched) {
        networks_.post(0.0f, [placement, listener, watched] {
            if (listener) {
                listener->on_show_complete(
                    placement, watched ? ShowCompletion::Completed : ShowCompletion::Skipped);
            }
        });
    };
    networks_.overlay().open(std::move(show), networks_.now());
    // Queued while the ad opens, so the start is reported ahead of a click or close, which can
    // only be queued afterwards.
    networks_.post(0.0f, [placement, listener] {
        if (listener) listener->on_show_start(placement);
    });
}

// ---- The second network

std::shared_ptr<InterstitialAd> SecondAdNetwork::create_interstitial(
    const std::string& ad_unit_id) {
    ++created_;
    return std::make_shared<InterstitialAd>(*this, ad_unit_id);
}

std::shared_ptr<RewardedAd> SecondAdNetwork::create_rewarded(const std::string& ad_unit_id) {
    ++created_;
    return std::make_shared<RewardedAd>(*this, ad_unit_id);
}

void SecondNetworkAd::start_load() {
    // A failed load clears loading_ and a show clears loaded_, so load() works again on the same
    // object after either.
    if (destroyed_ || loading_ || loaded_) return;  // one load per ad object
    loading_ = true;
    AdNetworks& networks = network_.networks_;
    // The closure owns a reference, so the ad object survives until its answer even if the caller
    // drops it. shared_from_this() needs an object already held by a shared pointer, which the
    // create functions provide.
    networks.post(networks.behaviour().load_seconds, [self = shared_from_this(), &networks] {
        self->loading_ = false;
        // An ad destroyed while loading raises neither the loaded nor the failed event.
        if (self->destroyed_) return;
        std::string failure =
            self->ad_unit_id_.empty() ? "no ad unit identifier" : networks.draw_load_failure();
        if (!failure.empty()) {
            self->on_failed_to_load.raise(failure);
            return;
        }
        self->loaded_ = true;
        self->on_loaded.raise();
    });
}

void SecondNetworkAd::start_show(const std::string& title, bool rewarded,
                                 std::function<void()> watched) {
    AdNetworks& networks = network_.networks_;
    auto self = shared_from_this();
    // A refused show leaves loaded_ alone, so an ad blocked by another one can be shown later.
    if (!is_loaded() || networks.overlay().up()) {
        const std::string message =
            !is_loaded() ? "the ad is not loaded" : "another ad is on the screen";
        networks.post(0.0f, [self, message] { self->on_failed_to_show.raise(message); });
        return;
    }
    loaded_ = false;  // a loaded ad shows once
    AdOverlay::Show show;
    show.title = title;
    show.rewarded = rewarded;
    show.seconds = networks.behaviour().show_seconds;
    show.on_click = [self, &networks] {
        // One click raises all three events in a single delivery, as a trip out of the application
        // and back.
        networks.post(0.0f, [self] {
            self->on_clicked.raise();
            self->on_left_application.raise();
            self->on_returned_to_application.raise();
        });
    };
    // The overlay calls this before on_close, so a reward is queued ahead of the dismissal. An ad
    // closed early never reaches it and gives no reward.
    show.on_watched = std::move(watched);
    show.on_close = [self, &networks](bool) {
        networks.post(0.0f, [self] { self->on_dismissed.raise(); });
    };
    networks.overlay().open(std::move(show), networks.now());
    networks.post(0.0f, [self] {
        self->on_shown.raise();
        self->on_impression.raise(ImpressionData{R"({"ad_unit_id":")" + self->ad_unit_id_ +
                                                 R"(","network":"simulated","revenue":"0"})"});
    });
}

void InterstitialAd::load(const AdRequest&) { start_load(); }

void InterstitialAd::show() { start_show("Second network ad", false, nullptr); }

void RewardedAd::load(const AdRequest&) { start_load(); }

void RewardedAd::show() {
    // shared_from_this() returns the base type, but on_rewarded belongs to RewardedAd, so the
    // pointer is cast down.
    auto self = std::static_pointer_cast<RewardedAd>(shared_from_this());
    AdNetworks& networks = network_.networks_;
    start_show("Second network video", true, [self, &networks] {
        networks.post(0.0f, [self] { self->on_rewarded.raise(Reward{1, "crystal"}); });
    });
}

}  // namespace engine
