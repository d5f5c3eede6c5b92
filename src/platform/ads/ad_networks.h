#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ads/ad_overlay.h"
#include "platform/core/handle.h"
#include "platform/core/random.h"

namespace engine {

class World;

// How the simulated networks behave; from the settings, so a run can make
// them slow or fail.
struct AdBehaviour {
    float fill_rate = 1.0f;     // [Limit: 0..1] share of loads that get an ad
    float load_seconds = 1.5f;  // [Limit: >= 0] [Units: s] from a load to its answer
    float init_seconds = 0.5f;  // [Limit: >= 0] [Units: s] the first network's set-up
    bool init_fails = false;    // the first network's set-up reports a failure
    float show_seconds = 5.0f;  // [Limit: > 0] [Units: s] a shown ad's countdown
};

// Handlers registered on an ad object's event, called in registration order.
template <class... Args>
class AdEvent {
public:
    void add(std::function<void(Args...)> handler) { handlers_.push_back(std::move(handler)); }
    void raise(Args... args) const {
        for (const auto& handler : handlers_) handler(args...);
    }

private:
    std::vector<std::function<void(Args...)>> handlers_;
};

// ---- The first network: initialise, load and show a placement, listeners.

enum class FirstInitError { InternalError, InvalidArgument, AdBlockerDetected };
enum class FirstLoadError { InitializeFailed, InternalError, InvalidArgument, NoFill, Timeout };
enum class FirstShowError {
    NotInitialized,
    NotReady,
    VideoPlayerError,
    InvalidArgument,
    NoConnection,
    AlreadyShowing,
    InternalError
};
enum class ShowCompletion { Skipped, Completed, Unknown };

// Upper-case names as the network writes them ("NO_FILL").
const char* error_name(FirstInitError error);
const char* error_name(FirstLoadError error);
const char* error_name(FirstShowError error);

class FirstInitListener {
public:
    virtual ~FirstInitListener() = default;
    virtual void on_initialization_complete() = 0;
    virtual void on_initialization_failed(FirstInitError error, const std::string& message) = 0;
};

class FirstLoadListener {
public:
    virtual ~FirstLoadListener() = default;
    virtual void on_ad_loaded(const std::string& placement) = 0;
    virtual void on_ad_failed_to_load(const std::string& placement, FirstLoadError error,
                                      const std::string& message) = 0;
};

class FirstShowListener {
public:
    virtual ~FirstShowListener() = default;
    virtual void on_show_failure(const std::string& placement, FirstShowError error,
                                 const std::string& message) = 0;
    virtual void on_show_start(const std::string& placement) = 0;
    virtual void on_show_click(const std::string& placement) = 0;
    virtual void on_show_complete(const std::string& placement, ShowCompletion state) = 0;
};

class AdNetworks;

class FirstAdNetwork {
public:
    explicit FirstAdNetwork(AdNetworks& networks) : networks_(networks) {}

    // Reports to `listener` once set-up is over. The network is set up once
    // per run: a later call (a reloaded scene) gets the same outcome.
    void initialize(const std::string& game_id, bool test_mode, Handle<FirstInitListener> listener);
    void load(const std::string& placement, Handle<FirstLoadListener> listener);
    void show(const std::string& placement, Handle<FirstShowListener> listener);

    bool initialized() const { return state_ == State::Ready; }
    bool test_mode() const { return test_mode_; }
    const std::string& game_id() const { return game_id_; }
    bool loaded(const std::string& placement) const;

private:
    enum class State { None, Starting, Ready, Failed };
    void report(const Handle<FirstInitListener>& listener) const;

    AdNetworks& networks_;
    State state_ = State::None;
    FirstInitError error_ = FirstInitError::InternalError;
    std::string error_message_;
    std::vector<Handle<FirstInitListener>> waiting_;  // asked while it was starting
    bool test_mode_ = false;
    std::string game_id_;
    std::vector<std::string> loaded_;  // placements with an ad ready
};

// ---- The second network: consent switches, interstitial and rewarded ad objects.

struct AdRequest {};  // no options

struct ImpressionData {
    std::string raw_data;  // JSON text as the network sends it
};

struct Reward {
    int amount = 0;
    std::string type;
};

class SecondAdNetwork;

// What both ad objects share: one load, one show, events later than the call.
class SecondNetworkAd : public std::enable_shared_from_this<SecondNetworkAd> {
public:
    virtual ~SecondNetworkAd() = default;
    const std::string& ad_unit_id() const { return ad_unit_id_; }
    bool is_loaded() const { return loaded_ && !destroyed_; }
    bool destroyed() const { return destroyed_; }
    bool loading() const { return loading_ && !destroyed_; }
    // Drops a load still running and the loaded ad; an ad already on the
    // screen plays out and still reports its events.
    void destroy() { destroyed_ = true; }

    AdEvent<> on_loaded;
    AdEvent<std::string> on_failed_to_load;  // the message
    AdEvent<> on_returned_to_application;
    AdEvent<> on_left_application;
    AdEvent<> on_clicked;
    AdEvent<> on_shown;
    AdEvent<> on_dismissed;
    AdEvent<std::optional<ImpressionData>> on_impression;
    AdEvent<std::string> on_failed_to_show;  // the message

protected:
    SecondNetworkAd(SecondAdNetwork& network, std::string ad_unit_id)
        : network_(network), ad_unit_id_(std::move(ad_unit_id)) {}
    void start_load();
    // Puts the ad on the screen; `watched` runs when its countdown ends.
    void start_show(const std::string& title, bool rewarded, std::function<void()> watched);

    SecondAdNetwork& network_;
    std::string ad_unit_id_;
    bool loading_ = false;
    bool loaded_ = false;
    bool destroyed_ = false;
};

class InterstitialAd : public SecondNetworkAd {
public:
    InterstitialAd(SecondAdNetwork& network, std::string ad_unit_id)
        : SecondNetworkAd(network, std::move(ad_unit_id)) {}
    void load(const AdRequest& request);
    void show();
};

class RewardedAd : public SecondNetworkAd {
public:
    RewardedAd(SecondAdNetwork& network, std::string ad_unit_id)
        : SecondNetworkAd(network, std::move(ad_unit_id)) {}
    void load(const AdRequest& request);
    void show();

    AdEvent<Reward> on_rewarded;  // after the ad was watched to its end
};

class SecondAdNetwork {
public:
    explicit SecondAdNetwork(AdNetworks& networks) : networks_(networks) {}

    void set_user_consent(bool consent) { user_consent_ = consent; }
    void set_age_restricted_user(bool restricted) { age_restricted_ = restricted; }
    bool user_consent() const { return user_consent_; }
    bool age_restricted_user() const { return age_restricted_; }

    std::shared_ptr<InterstitialAd> create_interstitial(const std::string& ad_unit_id);
    std::shared_ptr<RewardedAd> create_rewarded(const std::string& ad_unit_id);
    // Ad objects made so far.
    int created_count() const { return created_; }

private:
    friend class SecondNetworkAd;
    friend class RewardedAd;
    AdNetworks& networks_;
    bool user_consent_ = false;
    bool age_restricted_ = false;
    int created_ = 0;
};

// Both simulated networks of one world, their event queue and the overlay.
// Events never run inside the call that causes them: they wait in a queue
// for deliver_due(), which the runner calls on the main thread between
// frames; a load's answer comes `load_seconds` of the run's unscaled time
// later. A per-world service: world.service<AdNetworks>().
class AdNetworks {
public:
    explicit AdNetworks(World& world);

    void configure(const AdBehaviour& behaviour) { behaviour_ = behaviour; }
    const AdBehaviour& behaviour() const { return behaviour_; }

    FirstAdNetwork& first() { return first_; }
    SecondAdNetwork& second() { return second_; }
    AdOverlay& overlay() { return overlay_; }

    // Runs the events that are due, in the order they were raised, and the
    // overlay's countdown. Events raised meanwhile wait for the next call.
    void deliver_due();
    std::size_t pending_events() const { return queue_.size(); }

    // Queues `event` `delay` seconds from now. For the networks.
    void post(float delay, std::function<void()> event);
    // A load's outcome: empty when an ad fills it, else the reason.
    std::string draw_load_failure();
    double now() const;

private:
    struct Pending {
        double due;
        std::uint64_t order;
        std::function<void()> event;
    };

    World& world_;
    AdBehaviour behaviour_;
    FirstAdNetwork first_{*this};
    SecondAdNetwork second_{*this};
    AdOverlay overlay_;  // after world_, whose clock it holds
    std::vector<Pending> queue_;
    // deliver_due()'s lists, kept so a frame with events waiting allocates nothing.
    std::vector<Pending> due_;
    std::vector<Pending> later_;
    std::uint64_t next_order_ = 0;
    // Its own generator, so the networks' draws leave the game's sequence alone.
    Random random_{0x5eed};
};

}  // namespace engine
