/*
 * Decides when ads may be shown and pays for rewarded videos. Two countdowns, run down by
 * update(), gate the shows: global_timer for interstitials of both networks and timer for rewarded
 * videos. First-network calls go out from here and come back through the listener callbacks, which
 * load the next ad or log the failure; second-network work is passed to the two sibling components
 * on the same object. awake() must settle the placement and game id before start() initialises the
 * first network with them.
 */
#include "ads/reclam_controller.h"

#include <cmath>

#include "ads/reclam_contr_ya.h"
#include "ads/reclam_contr_ya_rewarded.h"
#include "economy/menugarage.h"
#include "economy/money.h"
#include "economy/pref_keys.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/prefs/pref_store.h"
#include "platform/settings/settings.h"
#include "platform/ui/ui_components.h"

namespace game {

void reclam_controller::describe(engine::ClassBuilder<reclam_controller>& c) {
    c.field("_video", &reclam_controller::_video)
        .field("androidGameID", &reclam_controller::androidGameID)
        .field("testMode", &reclam_controller::testMode)
        .field("text_whatchvideo", &reclam_controller::text_whatchvideo)
        .field("global_timer", &reclam_controller::global_timer)
        .field("timer", &reclam_controller::timer)
        .field("rewarded_video_ready", &reclam_controller::rewarded_video_ready)
        .field("first_ads_pending", &reclam_controller::first_ads_pending)
        .field("first_load_ad", &reclam_controller::first_load_ad)
        .field("first_network_failed", &reclam_controller::first_network_failed)
        .field("garage_screen", &reclam_controller::garage_screen)
        .operation("ShowADS", &reclam_controller::ShowADS)
        .operation("ShowFirstNetworkAd", &reclam_controller::ShowFirstNetworkAd)
        .operation("ShowRewardedAD", &reclam_controller::ShowRewardedAD)
        .operation("First_Load_Rewarded_AD", &reclam_controller::First_Load_Rewarded_AD)
        .operation("GetRewards", &reclam_controller::GetRewards);
}

engine::FirstAdNetwork& reclam_controller::network() const {
    return world().service<engine::AdNetworks>().first();
}

Reclam_contr_ya* reclam_controller::interstitials() {
    auto* found = get_component<Reclam_contr_ya>();
    // Both sibling lookups share missing_reported_, so one controller logs at most one missing
    // sibling, whichever is looked up first. Callers must expect null and skip their step.
    if (!found && !missing_reported_) {
        engine::log::write("reclam_controller on " + game_object().path() +
                           ": no Reclam_contr_ya on the same object");
        missing_reported_ = true;
    }
    return found;
}

Reclam_contr_ya_rewarded* reclam_controller::rewarded() {
    auto* found = get_component<Reclam_contr_ya_rewarded>();
    if (!found && !missing_reported_) {
        engine::log::write("reclam_controller on " + game_object().path() +
                           ": no Reclam_contr_ya_rewarded on the same object");
        missing_reported_ = true;
    }
    return found;
}

void reclam_controller::awake() {
    // Deployment values come from the settings unless the scene gives its own.
    const engine::Settings& settings = world().service<engine::RunSettings>().values;
    if (_video.empty()) _video = settings.ads_first_placement;
    if (androidGameID.empty()) androidGameID = settings.ads_first_game_id;
    // Or-ed, so the scene can turn test mode on, but a false in the scene does not turn off a true
    // in the settings.
    testMode = testMode || settings.ads_first_test_mode;
}

void reclam_controller::start() {
    network().initialize(androidGameID, testMode, listener<engine::FirstInitListener>());
    if (Reclam_contr_ya* second = interstitials()) second->RequestInterstitial_Ya();
    // Set here on every start, as is the cooldown below, so values the scene gives for these two
    // fields do not last. From 17 s, interstitials are held back for about 16.5 s, until
    // global_timer falls under 0.5; the start-up interstitial does not pass through that gate.
    first_ads_pending = true;
    global_timer = kFirstCooldown;
}

void reclam_controller::set_label(const char* text) {
    if (text_whatchvideo) text_whatchvideo->text = text;
}

void reclam_controller::update() {
    const float dt = world().time().delta_time;
    // Stops counting at or just below zero: 0.01 less a 0.016 s frame leaves -0.006, and the next
    // cooldown is added to that.
    if (global_timer > 0.0f) global_timer -= dt;
    if (timer > 0.0f) {
        timer -= dt;
        // Rounded up, so 15.2 s left reads "Wait: 16" and the last part of a second still reads
        // "Wait: 1". The label is rewritten every frame, so text set elsewhere does not stay.
        const int seconds = static_cast<int>(std::ceil(timer));
        if (text_whatchvideo) text_whatchvideo->text = "Wait: " + std::to_string(seconds);
    } else {
        set_label(rewarded_video_ready ? "СМОТРЕТЬ" : "Недоступно");
    }
}

void reclam_controller::ShowADS() {
    // Shares global_timer with ShowFirstNetworkAd, so a show through either one holds back both.
    // The cooldown is added to what is left: a call at 0.4 s leaves 16.4 s.
    if (global_timer >= kShowAllowedBelow) return;
    if (Reclam_contr_ya* second = interstitials()) second->ShowInterstitial_Ya();
    global_timer += kSecondCooldown;  // spent whether or not an ad was ready
}

void reclam_controller::ShowFirstNetworkAd() {
    if (global_timer >= kShowAllowedBelow) return;
    // Falls back to the second network once initialisation of the first has failed. The longer
    // first-network cooldown is charged on both paths.
    if (first_network_failed) {
        if (Reclam_contr_ya* second = interstitials()) second->ShowInterstitial_Ya();
    } else {
        network().show(_video, listener<engine::FirstShowListener>());
    }
    global_timer += kFirstCooldown;
}

void reclam_controller::ShowRewardedAD() {
    // Checks the rewarded cooldown but does not charge it: GetRewards does, so a show that earns
    // no reward leaves the timer as it was.
    if (timer >= kShowAllowedBelow) return;
    if (Reclam_contr_ya_rewarded* r = rewarded()) r->ShowRewardedAd();
}

// Makes the first rewarded request once, however often the panel is opened. The flag is cleared
// even if the sibling component is missing, so there is no second try from here.
void reclam_controller::First_Load_Rewarded_AD() {
    if (!first_load_ad) return;
    if (Reclam_contr_ya_rewarded* r = rewarded()) r->RequestRewarded_Ya();
    first_load_ad = false;
}

// Asked by Reclam_contr_ya when an interstitial has loaded. If the handle yields no garage screen,
// the pending flag alone decides; otherwise both of the screen's flags must still be true.
bool reclam_controller::start_up_show_due() const {
    if (!first_ads_pending) return false;
    const menugarage* garage = garage_screen.get();
    return !garage || (garage->garage && garage->first_no_ads);
}

void reclam_controller::GetRewards() {
    money::crystal1 += 1.0f;
    // Stores the new total, not the increment, so the saved value matches money::crystal1 after
    // each payout.
    world().prefs().set_float(pref_keys::kCrystal, money::crystal1);
    // From zero, the label then starts at "Wait: 16", and ShowRewardedAD refuses until under 0.5 s
    // remain.
    timer += kRewardedCooldown;
    engine::log::write("+1 crystal");
}

void reclam_controller::on_initialization_complete() {
    // The first load waits for this callback because the network has to be initialised first;
    // later loads follow from on_show_complete.
    network().load(_video, listener<engine::FirstLoadListener>());
}

void reclam_controller::on_initialization_failed(engine::FirstInitError error,
                                                 const std::string& message) {
    engine::log::write(std::string("First ad network initialisation failed: ") +
                       engine::error_name(error) + " - " + message);
    // Nothing here resets this, so ShowFirstNetworkAd uses the second network from now on. Failed
    // loads and failed shows do not set it.
    first_network_failed = true;
}

void reclam_controller::on_ad_loaded(const std::string&) {}

void reclam_controller::on_ad_failed_to_load(const std::string& placement,
                                             engine::FirstLoadError error,
                                             const std::string& message) {
    engine::log::write("Error loading Ad Unit: " + placement + " - " + engine::error_name(error) +
                       " - " + message);
}

void reclam_controller::on_show_failure(const std::string& placement, engine::FirstShowError error,
                                        const std::string& message) {
    engine::log::write("Error showing Ad Unit " + placement + ": " + engine::error_name(error) +
                       " - " + message);
}

void reclam_controller::on_show_start(const std::string&) {}

void reclam_controller::on_show_click(const std::string&) {}

void reclam_controller::on_show_complete(const std::string& placement, engine::ShowCompletion) {
    // Loads the same placement again, so that the next ShowFirstNetworkAd has an ad to show. The
    // completion state is ignored because no reward depends on it.
    network().load(placement, listener<engine::FirstLoadListener>());
}

}  // namespace game
