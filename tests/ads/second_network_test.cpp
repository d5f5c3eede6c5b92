// The second network's interstitial loader: the connectivity checker against
// a local HTTPS server, one checker however many loads fail, clicks, and
// events that outlive their component.

#include <gtest/gtest.h>

#include "ads/ads_rig.h"

namespace {

using ads_rig::AdsRig;
using ads_rig::kDt;
using testing_support::LocalHttpsServer;
using testing_support::TempDir;

// Copies the current config and changes only the outage end, so other network settings survive the
// call. The tests here pass -1.0 and expect the outage to last for their whole run.
void set_outage(AdsRig& rig, double until) {
    engine::NetConfig config = rig.net().config();
    config.offline_until = until;
    rig.net().configure(config);
}

TEST(SecondNetworkInterstitials, WithoutNetworkTheCheckerProbesEveryFiveSecondsUntilItComesBack) {
    TempDir dir;
    LocalHttpsServer server(dir.path());
    ASSERT_TRUE(server.running());
    AdsRig rig;
    // Replaces the closed port that the rig's constructor put here, before build() starts the
    // components, so the first probe already goes to the local server.
    rig.settings().probe_url = server.url("/");
    engine::NetConfig config;
    // The server's own certificate serves as the CA file, so the HTTPS probe can verify a page
    // that no public authority has signed.
    config.ca_file = server.certificate().string();
    config.offline_until = 12.0;
    rig.net().configure(config);
    rig.build();
    game::Reclam_contr_ya& ya = rig.interstitials();

    // A load takes 0.5 s under quick(), so 0.6 s is just enough for the first failure and the
    // probe it starts.
    rig.t.run_for(0.6, kDt);
    EXPECT_TRUE(rig.log.contains(
        "HandleInterstitialFailedToLoad event received with message: no network connection"));
    EXPECT_FALSE(rig.controller().first_ads_pending);
    EXPECT_TRUE(ya.check_connection);
    EXPECT_TRUE(ya.net_checker_running());
    // Probes at 0.5, 5.5 and 10.5 s meet the outage.
    rig.t.run_for(11.0, kDt);
    // The clock is now at 11.6 s: three probes are done, and the next is due only after the outage
    // ends at 12 s.
    EXPECT_EQ(rig.log.count("no internet connection"), 3);
    EXPECT_EQ(rig.log.count("internet connection! => request mediation"), 0);

    // The 15.5 s probe reaches the page: a new request, a load, the checker stops.
    rig.t.run_until([&] { return !ya.net_checker_running(); }, 30.0, kDt);
    EXPECT_EQ(rig.log.count("no internet connection"), 3);
    EXPECT_EQ(rig.log.count("internet connection! => request mediation"), 1);
    EXPECT_EQ(rig.log.count("HandleInterstitialLoaded event received"), 1);
    EXPECT_FALSE(ya.check_connection);
    EXPECT_TRUE(ya.interstitial->is_loaded());
    EXPECT_FALSE(rig.overlay().up()) << "the start-up show was spent by the failed load";
    rig.t.run_for(12.0, kDt);
    EXPECT_EQ(rig.log.count("no internet connection"), 3) << "a stopped checker stays stopped";
    EXPECT_FALSE(rig.overlay().up());
}

// Thirty seconds hold six cycles: probes at 0.5, 5.5, 10.5, 15.5, 20.5 and 25.5 s, with the next
// due at 30.5 s. A second checker, or one restarted by each failure, would change that count.
TEST(SecondNetworkInterstitials, ABurstOfFailedLoadsKeepsOneCheckerAndOneProbePerCycle) {
    engine::AdBehaviour b = AdsRig::quick();
    // Shorter than the 0.25 s between requests, so each load can fail before the next one is asked
    // for.
    b.load_seconds = 0.1f;
    AdsRig rig(b);
    set_outage(rig, -1.0);
    rig.build();
    game::Reclam_contr_ya& ya = rig.interstitials();
    // A new request (and so a failed load) every 0.25 s for 30 s.
    for (int i = 0; i < 120; ++i) {
        ya.RequestInterstitial_Ya();
        rig.t.run_for(0.25, kDt);
        // At most one, not exactly one: the first pass ends at 0.25 s, before any failure has
        // started the checker. The count covers the whole world's routines.
        ASSERT_LE(rig.world().routines().live_count(), 1u) << "after " << i + 1 << " failures";
    }
    EXPECT_GE(rig.log.count("HandleInterstitialFailedToLoad event received with message: "
                            "no network connection"),
              100);
    EXPECT_TRUE(ya.net_checker_running());
    // One probe per 5 s cycle from the first failure at 0.5 s.
    EXPECT_EQ(rig.log.count("no internet connection"), 6);
}

TEST(SecondNetworkInterstitials, AReachableProbeWithLoadsStillFailingRequestsEachCycle) {
    TempDir dir;
    LocalHttpsServer server(dir.path());
    ASSERT_TRUE(server.running());
    engine::AdBehaviour b = AdsRig::quick();
    // The network is up but no request is filled, so the probe succeeds while the load after it
    // still fails, which keeps the checker going.
    b.fill_rate = 0.0f;
    AdsRig rig(b);
    rig.settings().probe_url = server.url("/");
    engine::NetConfig config;
    config.ca_file = server.certificate().string();
    rig.net().configure(config);
    rig.build();
    rig.t.run_until([&] { return rig.log.count("internet connection! => request mediation") >= 3; },
                    40.0, kDt);
    EXPECT_EQ(rig.log.count("internet connection! => request mediation"), 3);
    EXPECT_EQ(rig.world().routines().live_count(), 1u);
    EXPECT_TRUE(rig.interstitials().check_connection);
}

TEST(SecondNetworkInterstitials, AClickOnTheAdReportsAndRequestsAgain) {
    AdsRig rig;
    rig.overlay().set_auto_close(false);
    rig.build();
    rig.t.frames(36, kDt);  // frames, not game time: the ad holds the game
    ASSERT_TRUE(rig.overlay().up());
    // Counted with the ad already up, so the shown handler's request is included and the click
    // alone accounts for the one added at the end.
    const int made = rig.networks().second().created_count();
    engine::Input& input = rig.t.input();
    const engine::ScreenSize screen = rig.world().screen();
    const glm::vec2 card = engine::AdOverlay::card_rect(screen).center();
    // No world frame runs between press and release, so the test opens each input frame and hands
    // the pointers to the overlay itself. Both halves use pointer 3 to make one click.
    input.begin_frame();
    input.pointer_down(3, card);
    rig.overlay().take_pointers(input, screen);
    input.begin_frame();
    input.pointer_up(3, card);
    rig.overlay().take_pointers(input, screen);
    EXPECT_TRUE(rig.overlay().up()) << "a click leaves the ad up";
    rig.t.frames(2, kDt);
    const auto& lines = rig.log.lines();
    // Gives the index of the first match, or lines.size() when the line is missing. The last check
    // below, against the size, therefore proves that all three lines were logged as well as
    // ordered.
    const auto at = [&](const std::string& line) {
        return std::find(lines.begin(), lines.end(), line) - lines.begin();
    };
    EXPECT_LT(at("HandleAdClicked event received"), at("HandleLeftApplication event received"));
    EXPECT_LT(at("HandleLeftApplication event received"),
              at("HandleReturnedToApplication event received"));
    EXPECT_LT(at("HandleReturnedToApplication event received"), static_cast<long>(lines.size()));
    // The shown handler and the click each asked for a new interstitial.
    EXPECT_EQ(rig.networks().second().created_count(), made + 1);
}

TEST(SecondNetworkInterstitials, AnImpressionWithoutDataLogsNull) {
    AdsRig rig;
    rig.build();
    rig.interstitials().HandleImpression(std::nullopt);
    EXPECT_TRUE(rig.log.contains("HandleImpression event received with data: null"));
    rig.interstitials().HandleInterstitialFailedToShow("busy");
    EXPECT_TRUE(
        rig.log.contains("HandleInterstitialFailedToShow event received with message: busy"));
}

TEST(SecondNetworkInterstitials, EventsAfterTheComponentHasGoneDoNothing) {
    AdsRig rig;
    set_outage(rig, -1.0);
    rig.build();
    rig.t.run_for(0.6, kDt);
    ASSERT_TRUE(rig.interstitials().net_checker_running());
    // Leaves an interstitial and a rewarded load in flight, so both answers fall due after the
    // object is destroyed.
    rig.interstitials().RequestInterstitial_Ya();
    rig.controller().First_Load_Rewarded_AD();
    rig.world().destroy(rig.ads());
    rig.t.frames(1, kDt);
    EXPECT_EQ(rig.world().routines().live_count(), 0u) << "the checker went with its component";
    rig.t.run_for(12.0, kDt);  // the loads' answers arrive for nobody
    // The one line is from the 0.5 s probe. The outage still holds, so a surviving checker would
    // have logged again at 5.5 and 10.5 s.
    EXPECT_EQ(rig.log.count("no internet connection"), 1);
}

}  // namespace
