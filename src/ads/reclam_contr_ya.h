#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ads/ad_networks.h"
#include "platform/core/class_registry.h"
#include "platform/core/component.h"

namespace game {

// The second network's interstitials: one ad object at a time, a new one
// after every show, click and dismissal, the scene's first one shown as soon
// as it loads, and after a failed load a connectivity checker that probes a
// public page every 5 s and requests again once it is reachable.
class Reclam_contr_ya : public engine::Component {
public:
    static constexpr float kCheckerPeriod = 5.0f;  // [Units: s] wait after each probe

    std::shared_ptr<engine::InterstitialAd> interstitial;  // the most recent request
    bool check_connection = false;  // set by a failed load, cleared by a good one
    std::string adUnitId;           // empty: the setting

    static void describe(engine::ClassBuilder<Reclam_contr_ya>& c);

    void awake();

    void RequestInterstitial_Ya();
    void ShowInterstitial_Ya();
    engine::AdRequest CreateAdRequest() const { return {}; }

    // The nine event handlers.
    void HandleInterstitialLoaded();
    void HandleInterstitialFailedToLoad(const std::string& message);
    void HandleReturnedToApplication();
    void HandleLeftApplication();
    void HandleAdClicked();
    void HandleInterstitialShown();
    void HandleInterstitialDismissed();
    void HandleImpression(const std::optional<engine::ImpressionData>& impression);
    void HandleInterstitialFailedToShow(const std::string& message);

    // The checker runs (at most one per component).
    bool net_checker_running() const;

private:
    engine::Routine _netChecker();
    engine::RoutineId checker_;
};

}  // namespace game
