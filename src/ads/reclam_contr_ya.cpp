/*
 * Keeps one interstitial of the second ad network requested and shows it when asked.
 * RequestInterstitial_Ya replaces the current ad object, wires its events to the handlers here and
 * starts the load; the click, shown and dismissed handlers call it again. The load result decides
 * what follows: a success may show the start-up ad through the reclam_controller on the same
 * object and ends the connectivity checker, while a failure sets check_connection and starts that
 * checker. The checker and the two load handlers work together through check_connection and
 * checker_.
 */
#include "ads/reclam_contr_ya.h"

#include "ads/reclam_controller.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/net/http_get.h"
#include "platform/settings/settings.h"

namespace game {
namespace {

engine::SecondAdNetwork& second_network(engine::World& world) {
    return world.service<engine::AdNetworks>().second();
}

}  // namespace

// Only what is registered here can be reached by name; the event handlers are left out because
// they are reached through the ad object's events alone.
void Reclam_contr_ya::describe(engine::ClassBuilder<Reclam_contr_ya>& c) {
    c.field("check_connection", &Reclam_contr_ya::check_connection)
        .field("adUnitId", &Reclam_contr_ya::adUnitId)
        .operation("RequestInterstitial_Ya", &Reclam_contr_ya::RequestInterstitial_Ya)
        .operation("ShowInterstitial_Ya", &Reclam_contr_ya::ShowInterstitial_Ya);
}

void Reclam_contr_ya::awake() {
    // A unit id already given wins over the setting. It is settled here because
    // RequestInterstitial_Ya passes adUnitId on as it stands, and reclam_controller makes the
    // first request from its start().
    if (adUnitId.empty()) {
        adUnitId = world().service<engine::RunSettings>().values.ads_second_interstitial_unit;
    }
    second_network(world()).set_user_consent(true);
}

void Reclam_contr_ya::RequestInterstitial_Ya() {
    engine::SecondAdNetwork& network = second_network(world());
    network.set_age_restricted_user(true);
    // Null only before the first request. The old ad is destroyed before its pointer is
    // overwritten, so a repeated request never leaves two ads held here.
    if (interstitial) interstitial->destroy();
    interstitial = network.create_interstitial(adUnitId);
    // Handlers hold a handle: an event after this component has gone does nothing.
    const auto self = handle_as<Reclam_contr_ya>();
    engine::InterstitialAd& ad = *interstitial;
    ad.on_loaded.add([self] {
        if (self) self->HandleInterstitialLoaded();
    });
    ad.on_failed_to_load.add([self](const std::string& message) {
        if (self) self->HandleInterstitialFailedToLoad(message);
    });
    ad.on_returned_to_application.add([self] {
        if (self) self->HandleReturnedToApplication();
    });
    ad.on_left_application.add([self] {
        if (self) self->HandleLeftApplication();
    });
    ad.on_clicked.add([self] {
        if (self) self->HandleAdClicked();
    });
    ad.on_shown.add([self] {
        if (self) self->HandleInterstitialShown();
    });
    ad.on_dismissed.add([self] {
        if (self) self->HandleInterstitialDismissed();
    });
    ad.on_impression.add([self](const std::optional<engine::ImpressionData>& impression) {
        if (self) self->HandleImpression(impression);
    });
    ad.on_failed_to_show.add([self](const std::string& message) {
        if (self) self->HandleInterstitialFailedToShow(message);
    });
    // Loading comes last, once every handler is attached, so that no result can arrive before
    // there is something to receive it.
    ad.load(CreateAdRequest());
}

void Reclam_contr_ya::ShowInterstitial_Ya() {
    // With no ad, or one still loading, this does nothing: the call is not remembered and no
    // request is made.
    if (interstitial && interstitial->is_loaded()) interstitial->show();
}

void Reclam_contr_ya::HandleInterstitialLoaded() {
    engine::log::write("HandleInterstitialLoaded event received");
    if (reclam_controller* controller = get_component<reclam_controller>();
        controller && controller->first_ads_pending) {
        // The question must come before the flag is cleared, since start_up_show_due() is false
        // without it. The flag then goes whether or not the ad was shown, so only the first load
        // result can lead to a start-up show.
        if (controller->start_up_show_due()) ShowInterstitial_Ya();
        controller->first_ads_pending = false;
    }
    check_connection = false;
    stop_routine(checker_);
}

void Reclam_contr_ya::HandleInterstitialFailedToLoad(const std::string& message) {
    engine::log::write("HandleInterstitialFailedToLoad event received with message: " + message);
    if (reclam_controller* controller = get_component<reclam_controller>()) {
        // A failed first load uses up the start-up show too, so an ad that the checker obtains
        // later does not pop up by itself.
        controller->first_ads_pending = false;
    }
    // Set before the checker is considered, so a new one probes on its first pass and a running
    // one on its next.
    check_connection = true;
    // One checker per component: a burst of failed loads must not multiply
    // probes, so a running checker is left to carry on.
    if (!net_checker_running()) checker_ = start_routine(_netChecker());
}

void Reclam_contr_ya::HandleReturnedToApplication() {
    engine::log::write("HandleReturnedToApplication event received");
}

void Reclam_contr_ya::HandleLeftApplication() {
    engine::log::write("HandleLeftApplication event received");
}

void Reclam_contr_ya::HandleAdClicked() {
    engine::log::write("HandleAdClicked event received");
    RequestInterstitial_Ya();
}

void Reclam_contr_ya::HandleInterstitialShown() {
    engine::log::write("HandleInterstitialShown event received");
    RequestInterstitial_Ya();
}

void Reclam_contr_ya::HandleInterstitialDismissed() {
    engine::log::write("HandleInterstitialDismissed event received");
    RequestInterstitial_Ya();
}

void Reclam_contr_ya::HandleImpression(const std::optional<engine::ImpressionData>& impression) {
    engine::log::write("HandleImpression event received with data: " +
                       (impression ? impression->raw_data : std::string("null")));
}

// Only logs: unlike a failed load, this neither sets check_connection nor starts the checker.
void Reclam_contr_ya::HandleInterstitialFailedToShow(const std::string& message) {
    engine::log::write("HandleInterstitialFailedToShow event received with message: " + message);
}

bool Reclam_contr_ya::net_checker_running() const { return world().routines().alive(checker_); }

engine::Routine Reclam_contr_ya::_netChecker() {
    // One routine cycling until it is stopped (or its component goes, which
    // destroys it mid-wait).
    for (;;) {
        if (check_connection) {
            const std::string& probe = world().service<engine::RunSettings>().values.probe_url;
            // Held by the routine across the wait, so the request is still there when its error is
            // read afterwards.
            const std::shared_ptr<engine::HttpRequest> request =
                world().service<engine::Net>().get(probe);
            co_await request->done();
            // An empty error text is the whole test for being online. The flag stays set after the
            // new request, and only a successful load clears it.
            if (request->error().empty()) {
                RequestInterstitial_Ya();
                engine::log::write("internet connection! => request mediation");
            } else {
                engine::log::write("no internet connection");
            }
        }
        // Outside the if, so each pass suspends even when the flag is clear; otherwise the loop
        // would spin without yielding. The wait follows the probe: one that starts at 0 s and
        // takes 1 s to fail is followed by the next at about 6 s.
        co_await engine::wait_seconds(kCheckerPeriod);
    }
}

}  // namespace game
