#pragma once

#include <string>

#include "platform/ads/ad_networks.h"
#include "platform/core/class_registry.h"
#include "platform/core/component.h"
#include "platform/core/handle.h"

namespace engine {
class UIText;
}

namespace game {

class Reclam_contr_ya;
class Reclam_contr_ya_rewarded;
class menugarage;

// The ad controller: owns the first ad network (its initialisation, loads,
// shows and listener callbacks), the interstitial and rewarded cooldowns,
// the watch-video label and the reward payout. Lives on one object with
// rotator_reclam, Reclam_contr_ya and Reclam_contr_ya_rewarded.
class reclam_controller : public engine::Component,
                          public engine::FirstInitListener,
                          public engine::FirstLoadListener,
                          public engine::FirstShowListener {
public:
    static constexpr float kFirstCooldown =
        17.0f;  // [Units: s] at start and per first-network show
    static constexpr float kSecondCooldown = 16.0f;    // [Units: s] per second-network show
    static constexpr float kRewardedCooldown = 16.0f;  // [Units: s] per payout
    static constexpr float kShowAllowedBelow =
        0.5f;  // [Units: s] a cooldown under this lets a show start

    std::string _video;         // the first network's placement; empty: the setting
    std::string androidGameID;  // the first network's game identifier; empty: the setting
    bool testMode = false;      // or-ed with the setting
    engine::Handle<engine::UIText> text_whatchvideo;  // the watch-video control's label
    float global_timer = 0.0f;                        // [Units: s] interstitial cooldown
    float timer = 0.0f;                               // [Units: s] rewarded cooldown
    bool rewarded_video_ready = false;
    bool first_ads_pending = false;  // show the second network's first interstitial at once
    bool first_load_ad = true;       // no rewarded ad requested yet
    bool first_network_failed = false;
    // The garage screen the scene opens on: the start-up interstitial is for
    // a player still there, never one who has driven off.
    engine::Handle<menugarage> garage_screen;

    static void describe(engine::ClassBuilder<reclam_controller>& c);

    void awake();
    void start();
    void update();

    void ShowADS();
    void ShowFirstNetworkAd();
    // Bound to the watch-video control.
    void ShowRewardedAD();
    // Bound to opening the watch-video panel.
    void First_Load_Rewarded_AD();
    // Pays one crystal for a watched rewarded video.
    void GetRewards();
    // The start-up interstitial is still to be shown and the player has not
    // left the garage since the scene opened.
    bool start_up_show_due() const;

    // The first network's listener callbacks.
    void on_initialization_complete() override;
    void on_initialization_failed(engine::FirstInitError error,
                                  const std::string& message) override;
    void on_ad_loaded(const std::string& placement) override;
    void on_ad_failed_to_load(const std::string& placement, engine::FirstLoadError error,
                              const std::string& message) override;
    void on_show_failure(const std::string& placement, engine::FirstShowError error,
                         const std::string& message) override;
    void on_show_start(const std::string& placement) override;
    void on_show_click(const std::string& placement) override;
    void on_show_complete(const std::string& placement, engine::ShowCompletion state) override;

private:
    engine::FirstAdNetwork& network() const;
    Reclam_contr_ya* interstitials();
    Reclam_contr_ya_rewarded* rewarded();
    template <class T>
    engine::Handle<T> listener() {
        return engine::Handle<T>(handle_as<reclam_controller>());
    }
    void set_label(const char* text);
    bool missing_reported_ = false;
};

}  // namespace game
