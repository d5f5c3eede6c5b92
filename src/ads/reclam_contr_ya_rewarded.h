#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ads/ad_networks.h"
#include "platform/core/class_registry.h"
#include "platform/core/component.h"

namespace game {

// The second network's rewarded videos: loads one on request, shows it if
// loaded, and turns each reward report into one paid crystal
// (reclam_controller::GetRewards) and a request for the next video.
class Reclam_contr_ya_rewarded : public engine::Component {
public:
    std::shared_ptr<engine::RewardedAd> rewardedAd;  // the most recent request
    std::string adUnitId;                            // empty: the setting

    static void describe(engine::ClassBuilder<Reclam_contr_ya_rewarded>& c);

    void awake();

    void RequestRewarded_Ya();
    void ShowRewardedAd();
    engine::AdRequest CreateAdRequest() const { return {}; }

    // The eight event handlers.
    void HandleRewardedAdLoaded();
    void HandleRewardedAdFailedToLoad(const std::string& message);
    void HandleReturnedToApplication();
    void HandleLeftApplication();
    void HandleRewardedAdShown();
    void HandleRewardedAdDismissed();
    void HandleImpression(const std::optional<engine::ImpressionData>& impression);
    void HandleRewarded(const engine::Reward& reward);
};

}  // namespace game
