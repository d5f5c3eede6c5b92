/*
 * Carries one rewarded video of the second network from request to payout. The first request comes
 * from reclam_controller, and each reward report then pays through that controller and requests
 * the next video. Load results are passed on as the controller's rewarded_video_ready, which feeds
 * its label, while the show call asks the ad itself whether it is loaded. The controller is looked
 * up on the same object at each event, and its absence skips only the part that needs it.
 */
#include "ads/reclam_contr_ya_rewarded.h"

#include "ads/reclam_controller.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/settings/settings.h"

namespace game {

void Reclam_contr_ya_rewarded::describe(engine::ClassBuilder<Reclam_contr_ya_rewarded>& c) {
    c.field("adUnitId", &Reclam_contr_ya_rewarded::adUnitId)
        .operation("RequestRewarded_Ya", &Reclam_contr_ya_rewarded::RequestRewarded_Ya)
        .operation("ShowRewardedAd", &Reclam_contr_ya_rewarded::ShowRewardedAd);
}

void Reclam_contr_ya_rewarded::awake() {
    // The setting fills in only when the scene gives no unit, ahead of any request that uses it.
    if (adUnitId.empty()) {
        adUnitId = world().service<engine::RunSettings>().values.ads_second_rewarded_unit;
    }
}

void Reclam_contr_ya_rewarded::RequestRewarded_Ya() {
    // A request always replaces the ad held so far, even one that is loaded and not yet shown.
    if (rewardedAd) rewardedAd->destroy();
    rewardedAd = world().service<engine::AdNetworks>().second().create_rewarded(adUnitId);
    // Handlers hold a handle: an event after this component has gone does nothing.
    const auto self = handle_as<Reclam_contr_ya_rewarded>();
    engine::RewardedAd& ad = *rewardedAd;
    ad.on_loaded.add([self] {
        if (self) self->HandleRewardedAdLoaded();
    });
    ad.on_failed_to_load.add([self](const std::string& message) {
        if (self) self->HandleRewardedAdFailedToLoad(message);
    });
    ad.on_returned_to_application.add([self] {
        if (self) self->HandleReturnedToApplication();
    });
    ad.on_left_application.add([self] {
        if (self) self->HandleLeftApplication();
    });
    ad.on_shown.add([self] {
        if (self) self->HandleRewardedAdShown();
    });
    ad.on_dismissed.add([self] {
        if (self) self->HandleRewardedAdDismissed();
    });
    ad.on_impression.add([self](const std::optional<engine::ImpressionData>& impression) {
        if (self) self->HandleImpression(impression);
    });
    ad.on_rewarded.add([self](const engine::Reward& reward) {
        if (self) self->HandleRewarded(reward);
    });
    // Started last, with all eight handlers in place to hear the outcome.
    ad.load(CreateAdRequest());
}

void Reclam_contr_ya_rewarded::ShowRewardedAd() {
    // Nothing happens when no video was requested or it is still loading; the cooldown is the
    // controller's check, not made here.
    if (rewardedAd && rewardedAd->is_loaded()) rewardedAd->show();
}

void Reclam_contr_ya_rewarded::HandleRewardedAdLoaded() {
    engine::log::write("Second ad network: rewarded ad loaded");
    if (auto* controller = get_component<reclam_controller>())
        controller->rewarded_video_ready = true;
}

void Reclam_contr_ya_rewarded::HandleRewardedAdFailedToLoad(const std::string& message) {
    engine::log::write("HandleRewardedAdFailedToLoad event received with message: " + message);
    if (auto* controller = get_component<reclam_controller>()) {
        // Affects the label alone. No retry is started here, unlike the interstitial side with its
        // checker.
        controller->rewarded_video_ready = false;
    }
}

void Reclam_contr_ya_rewarded::HandleReturnedToApplication() {
    engine::log::write("HandleReturnedToApplication event received");
}

void Reclam_contr_ya_rewarded::HandleLeftApplication() {
    engine::log::write("HandleLeftApplication event received");
}

void Reclam_contr_ya_rewarded::HandleRewardedAdShown() {
    engine::log::write("HandleRewardedAdShown event received");
}

void Reclam_contr_ya_rewarded::HandleRewardedAdDismissed() {
    // Closing the video pays nothing; payout and the next request both hang on the separate reward
    // event.
    engine::log::write("HandleRewardedAdDismissed event received");
}

void Reclam_contr_ya_rewarded::HandleImpression(const std::optional<engine::ImpressionData>&) {}

void Reclam_contr_ya_rewarded::HandleRewarded(const engine::Reward& reward) {
    // The reported amount and type go to the log and nowhere else, so a report of 10 pays the same
    // as a report of 1.
    engine::log::write("HandleRewarded event received: amout = " + std::to_string(reward.amount) +
                       ", type = " + reward.type);
    // One crystal whatever the network reports.
    if (auto* controller = get_component<reclam_controller>()) controller->GetRewards();
    // Kept last because it destroys the ad whose event is being handled; the reward has been read
    // and paid by then.
    RequestRewarded_Ya();
}

}  // namespace game
