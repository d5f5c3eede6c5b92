// The ad trigger and controller on the simulated networks: set-up, the three
// draws and their boundaries, cooldowns, the failed first network, the label
// and the reward payout.

#include <gtest/gtest.h>

#include "ads/ads_rig.h"
#include "economy/pref_keys.h"
#include "platform/prefs/pref_store.h"

namespace {

using ads_rig::AdsRig;
using ads_rig::Draw;
using ads_rig::kDt;
using game::reclam_controller;
using game::rotator_reclam;

// The two request flags are static, so they outlive a scene and can be up before the next one
// starts. The start has to clear them before the first update draws from them.
TEST(AdScheduler, SetUpClearsStaleRequestsInitialisesAndAsksForTheFirstInterstitial) {
    AdsRig rig;
    // Raised before the scene started: dropped, never drawn.
    rotator_reclam::reclam_on_easy = true;
    rotator_reclam::reclam_on_hard = true;
    rig.build();
    EXPECT_TRUE(rig.networks().second().user_consent()) << "consent is set at creation";
    rig.t.frames(1, kDt);
    EXPECT_FALSE(rotator_reclam::reclam_on_easy);
    EXPECT_FALSE(rotator_reclam::reclam_on_hard);
    EXPECT_FALSE(rig.rotator().reclam_on_car);
    EXPECT_EQ(rig.rotator().random_hard_reclam, 0) << "no draw was made";
    reclam_controller& c = rig.controller();
    // The 17 s cooldown runs from the start, so ordinary requests have to wait although no ad has
    // been shown yet.
    EXPECT_NEAR(c.global_timer, 17.0f - kDt, 1e-4);
    // Still pending after one frame because the interstitial is only loading; the start-up show is
    // what clears it.
    EXPECT_TRUE(c.first_ads_pending);
    EXPECT_EQ(rig.networks().first().game_id(), rig.settings().ads_first_game_id);
    EXPECT_EQ(c._video, "Interstitial_test") << "the placement comes from the settings";
    EXPECT_EQ(rig.networks().second().created_count(), 1);
    EXPECT_TRUE(rig.networks().second().age_restricted_user());
    EXPECT_TRUE(rig.interstitials().interstitial->loading());
}

TEST(AdScheduler, TheFirstInterstitialShowsAsSoonAsItLoadsDespiteTheCooldown) {
    AdsRig rig;
    rig.build();
    // The start-up ad comes up at 0.5 s, so this stops just short of it and the six frames below
    // go past it.
    rig.t.run_for(0.45, kDt);
    EXPECT_FALSE(rig.overlay().up());
    // Frames, not game time, from here: a shown ad holds the game.
    rig.t.frames(6, kDt);
    ASSERT_TRUE(rig.overlay().up());
    EXPECT_EQ(rig.overlay().shown().title, "Second network ad");
    // Only about half a second has gone from the 17, so the show did not wait for the cooldown to
    // run out.
    EXPECT_GT(rig.controller().global_timer, 16.0f);
    EXPECT_FALSE(rig.controller().first_ads_pending);
    EXPECT_EQ(rig.log.count("HandleInterstitialLoaded event received"), 1);
    rig.t.frames(6, kDt);
    // The shown handler replaces the interstitial at once.
    EXPECT_EQ(rig.log.count("HandleInterstitialShown event received"), 1);
    EXPECT_EQ(rig.networks().second().created_count(), 2);
    rig.t.run_for(1.5, kDt);
    EXPECT_FALSE(rig.overlay().up());
    EXPECT_EQ(rig.log.count("HandleInterstitialDismissed event received"), 1);
    EXPECT_EQ(rig.networks().second().created_count(), 3);
    // Loaded again later (the one asked for on the show, then the one asked
    // for on the dismissal), but not shown: the start-up show happens once.
    rig.t.run_for(1.0, kDt);
    EXPECT_EQ(rig.log.count("HandleInterstitialLoaded event received"), 3);
    EXPECT_FALSE(rig.overlay().up());
}

TEST(AdScheduler, NoRequestShowsAnInterstitialInTheFirstSixteenAndAHalfSeconds) {
    AdsRig rig;
    rig.build();
    rig.past_startup_ad();
    // Every frame asks for an interstitial now; none is accepted until the
    // cooldown from the start has run below 0.5.
    float before = rig.controller().global_timer;
    // The cooldown starts at 17 and a request passes once it is below 0.5, hence 16.5 s. Both are
    // counted in game time, which stands still under the start-up ad, so that ad does not shift
    // the figure. The bound of 20 only ends the loop if nothing is accepted.
    while (rig.world().time().time < 20.0) {
        // Raised anew each frame, since a refused request is cleared as well. A hard draw shows an
        // ad on either side of its boundary, so no seed is needed here; an easy one from 30 to 70
        // would show nothing.
        rotator_reclam::reclam_on_hard = true;
        rig.t.frames(1, kDt);
        // Between shows the cooldown only falls, so the first frame in which it rises is the one
        // that accepted the request.
        if (rig.controller().global_timer > before) break;  // accepted
        before = rig.controller().global_timer;
        ASSERT_FALSE(rig.overlay().up()) << "at " << rig.world().time().time;
    }
    EXPECT_NEAR(rig.world().time().time, 16.5, 2.5 * kDt);
    // The last value seen before the show. The accepting frame may have counted it down once more
    // before the check, so it can be up to one frame above 0.5.
    EXPECT_LT(before, 0.5f + kDt);
    rig.t.frames(1, kDt);
    EXPECT_TRUE(rig.overlay().up());
}

// The added cooldown differs between the two networks, so one number says whether an ad shows, how
// long the wait after it is and which network's title to expect.
struct DrawCase {
    const char* request;  // "car", "easy" or "hard"
    int draw;
    float cooldown_added;  // 0: nothing shown, 16: ShowADS, 17: ShowFirstNetworkAd
};

class AdDrawTest : public ::testing::TestWithParam<DrawCase> {};

// With the cooldown at 0 nothing but the draw decides whether an ad shows, and the seed is picked
// to make the draw come out as the case wants it.
TEST_P(AdDrawTest, TheDrawPicksTheNetworkAndItsCooldown) {
    const DrawCase& c = GetParam();
    AdsRig rig;
    rig.build();
    rig.past_startup_ad();
    reclam_controller& controller = rig.controller();
    controller.global_timer = 0.0f;
    const std::string request = c.request;
    // These have to be the limits the trigger itself draws with, or the seed would not lead to the
    // same number. The upper one is left out: car draws are 1 to 3, the others 0 to 99.
    const int min = request == "car" ? 1 : 0;
    const int max = request == "car" ? 4 : 100;
    // Seeded only now, after the start-up ad, so that nothing drawn earlier can use up the planned
    // number.
    rig.world().random().seed(ads_rig::seed_for({{min, max, c.draw}}));
    if (request == "car") rig.rotator().Reclam_Get_in_car();
    if (request == "easy") rotator_reclam::reclam_on_easy = true;
    if (request == "hard") rotator_reclam::reclam_on_hard = true;
    rig.t.frames(1, kDt);
    // The controller may count this frame down before or after the trigger.
    EXPECT_NEAR(controller.global_timer, c.cooldown_added - kDt / 2, kDt / 2 + 1e-4);
    // A car draw is recorded in the same field as an easy one; only the hard draw has its own.
    const int recorded =
        request == "hard" ? rig.rotator().random_hard_reclam : rig.rotator().random_easy_reclam;
    EXPECT_EQ(recorded, c.draw);
    if (request == "car") {
        EXPECT_TRUE(rig.log.contains("ADS Random get in car" + std::to_string(c.draw)));
        EXPECT_EQ(rig.log.count("ads_get_in_car"), c.draw == 2 ? 1 : 0);
    }
    if (request == "easy") {
        EXPECT_EQ(rig.log.count(std::to_string(c.draw)), 1);
    }
    // A shown ad covers the screen from the next delivery on.
    rig.t.frames(1, kDt);
    EXPECT_EQ(rig.overlay().up(), c.cooldown_added > 0.0f);
    // A case of 0 also gets the first network's title here, but the check below passes it over.
    const char* title = c.cooldown_added == 16.0f ? "Second network ad" : "First network ad";
    if (c.cooldown_added > 0.0f) {
        EXPECT_EQ(rig.overlay().shown().title, title);
    }
}

// The cases stand on both sides of each boundary. Easy 0 to 29 goes to the second network, 30 to
// 70 shows nothing and 71 to 99 goes to the first. Hard 0 to 35 goes to the first and 36 to 99 to
// the second. Of the car draws only 2 shows an ad.
INSTANTIATE_TEST_SUITE_P(
    Boundaries, AdDrawTest,
    ::testing::Values(DrawCase{"car", 1, 0}, DrawCase{"car", 2, 16}, DrawCase{"car", 3, 0},
                      DrawCase{"easy", 0, 16}, DrawCase{"easy", 29, 16}, DrawCase{"easy", 30, 0},
                      DrawCase{"easy", 70, 0}, DrawCase{"easy", 71, 17}, DrawCase{"easy", 99, 17},
                      DrawCase{"hard", 0, 17}, DrawCase{"hard", 35, 17}, DrawCase{"hard", 36, 16},
                      DrawCase{"hard", 99, 16}),
    [](const auto& info) {
        // The request is part of the name because 0 and 99 occur under both easy and hard, and
        // googletest needs names that differ within a suite.
        return std::string(info.param.request) + "_" + std::to_string(info.param.draw);
    });

TEST(AdScheduler, ThreeRequestsInOneFrameAreAllDrawnInOrderAndOnlyTheFirstShowCounts) {
    AdsRig rig;
    rig.build();
    rig.past_startup_ad();
    rig.controller().global_timer = 0.0f;
    // One seed fixes three draws in a row, which also pins their order: car takes 2, easy 80, hard
    // 10. In another order the recorded numbers would differ.
    rig.world().random().seed(ads_rig::seed_for({{1, 4, 2}, {0, 100, 80}, {0, 100, 10}}));
    rig.rotator().Reclam_Get_in_car();
    rotator_reclam::reclam_on_easy = true;
    rotator_reclam::reclam_on_hard = true;
    rig.t.frames(1, kDt);
    // Get-in-car shows through the second network; easy 80 and hard 10 would
    // pick the first network but meet the new cooldown.
    EXPECT_NEAR(rig.controller().global_timer, 16.0f - kDt / 2, kDt / 2 + 1e-4);
    EXPECT_EQ(rig.rotator().random_easy_reclam, 80);
    EXPECT_EQ(rig.rotator().random_hard_reclam, 10);
    // The refused requests are cleared along with the accepted one, so they do not come back when
    // the cooldown ends.
    EXPECT_FALSE(rig.rotator().reclam_on_car);
    EXPECT_FALSE(rotator_reclam::reclam_on_easy);
    EXPECT_FALSE(rotator_reclam::reclam_on_hard);
    const auto& lines = rig.log.lines();
    const auto at = [&](const std::string& line) {
        // A line that was not logged gives the size of the log, an index past every real one.
        return std::find(lines.begin(), lines.end(), line) - lines.begin();
    };
    EXPECT_LT(at("ADS Random get in car2"), at("ads_get_in_car"));
    EXPECT_LT(at("ads_get_in_car"), at("80"));
    rig.t.frames(1, kDt);
    EXPECT_EQ(rig.overlay().shown().title, "Second network ad");
}

TEST(AdScheduler, AfterAFailedFirstNetworkItsShowsGoToTheSecondWithSeventeenSeconds) {
    engine::AdBehaviour b = AdsRig::quick();
    b.init_fails = true;
    AdsRig rig(b);
    rig.build();
    rig.past_startup_ad();
    EXPECT_TRUE(rig.controller().first_network_failed);
    EXPECT_TRUE(rig.log.contains(
        "First ad network initialisation failed: INTERNAL_ERROR - initialisation failed"));
    rig.controller().global_timer = 0.0f;
    // 71 is the lowest easy draw that goes to the first network. Its show is handed to the second
    // here, yet the cooldown stays the first one's 17 instead of the 16 of ShowADS.
    rig.world().random().seed(ads_rig::seed_for({{0, 100, 71}}));
    rotator_reclam::reclam_on_easy = true;
    rig.t.frames(2, kDt);
    // Two frames have run, and the first may have counted down before or after the show, so
    // anything from 17 less two frames to 17 less one is right.
    EXPECT_NEAR(rig.controller().global_timer, 17.0f - 1.5f * kDt, kDt / 2 + 1e-4);
    ASSERT_TRUE(rig.overlay().up());
    EXPECT_EQ(rig.overlay().shown().title, "Second network ad");
}

// The networks outlive the scene, so a new controller has to be told of an outcome settled before
// it existed. Of the three scenes built here, the first goes before the answer, the second hears
// it and the third is told it again.
TEST(AdScheduler, AReloadedSceneLearnsTheFirstNetworksOutcomeAgain) {
    engine::AdBehaviour b = AdsRig::quick();
    b.init_fails = true;
    AdsRig rig(b);
    rig.build();
    rig.world().unload_all();  // reloaded while the network is still starting
    rig.build();
    rig.t.run_for(0.5, kDt);
    EXPECT_TRUE(rig.controller().first_network_failed);
    rig.world().unload_all();  // and once it has answered
    rig.build();
    // A new controller starts out with false. The known outcome is not handed over during the
    // build but reaches it within the next two frames.
    EXPECT_FALSE(rig.controller().first_network_failed);
    rig.t.frames(2, kDt);
    EXPECT_TRUE(rig.controller().first_network_failed);
    EXPECT_EQ(rig.log.count("First ad network initialisation failed: INTERNAL_ERROR - "
                            "initialisation failed (simulated)"),
              2)
        << "told to the two live controllers, not to the one that had gone";
}

TEST(AdScheduler, TheFirstNetworkLoadsAfterSetUpAndAgainAfterEveryCompletedShow) {
    AdsRig rig;
    rig.build();
    rig.past_startup_ad();
    engine::FirstAdNetwork& first = rig.networks().first();
    EXPECT_TRUE(first.initialized());
    EXPECT_TRUE(first.loaded("Interstitial_test"));
    // Zeroed so that the cooldown cannot be what refuses the show.
    rig.controller().global_timer = 0.0f;
    rig.controller().ShowFirstNetworkAd();
    EXPECT_NEAR(rig.controller().global_timer, 17.0f, 1e-4);
    // The ad is up within the call itself, before any frame has run, and showing it uses up what
    // was loaded.
    EXPECT_TRUE(rig.overlay().up());
    EXPECT_FALSE(first.loaded("Interstitial_test"));
    rig.t.run_for(1.6, kDt);  // watched, closed, reloaded
    EXPECT_FALSE(rig.overlay().up());
    EXPECT_TRUE(first.loaded("Interstitial_test"));
    // A failed show is only logged.
    rig.controller().global_timer = 0.0f;
    rig.controller().ShowFirstNetworkAd();
    // The show just made has set 17 again. Without this the second call would stop at the cooldown
    // and never reach the network, and no error would be logged.
    rig.controller().global_timer = 0.0f;
    rig.controller().ShowFirstNetworkAd();
    rig.t.frames(1, kDt);
    EXPECT_TRUE(rig.overlay().up());
    // The loaded ad went to the first show; the second finds nothing ready.
    EXPECT_EQ(rig.log.count("Error showing Ad Unit Interstitial_test: NOT_READY - placement "
                            "Interstitial_test is not ready"),
              1);
}

TEST(AdScheduler, AFailedFirstNetworkLoadIsLoggedAndNotRetried) {
    engine::AdBehaviour b = AdsRig::quick();
    // Nothing fills on the second network either, so no start-up ad comes up and the test does not
    // wait for one.
    b.fill_rate = 0.0f;
    AdsRig rig(b);
    rig.build();
    rig.t.run_for(3.0, kDt);
    // The 3 s run leaves time for a retry to fail and be logged too, so a count of 1 means that
    // none was made.
    EXPECT_EQ(rig.log.count("Error loading Ad Unit: Interstitial_test - NO_FILL - no ad to show "
                            "(no fill)"),
              1);
    rig.controller().global_timer = 0.0f;
    rig.controller().ShowFirstNetworkAd();
    rig.t.frames(1, kDt);
    EXPECT_TRUE(rig.log.contains("Error showing Ad Unit Interstitial_test: NOT_READY - "));
    // The failed show costs the full 17 s, less the one frame run since: the cooldown belongs to
    // the attempt, not to an ad having been seen.
    EXPECT_NEAR(rig.controller().global_timer, 17.0f - kDt, 1e-4);
}

TEST(AdScheduler, ASecondNetworkShowWithNothingLoadedSpendsTheCooldown) {
    AdsRig rig;
    rig.build();
    rig.past_startup_ad();
    // Puts a fresh interstitial, not yet loaded, in the place of the one that was ready, so the
    // show below has nothing to present.
    rig.interstitials().RequestInterstitial_Ya();  // still loading
    rig.controller().global_timer = 0.0f;
    rig.controller().ShowADS();
    EXPECT_NEAR(rig.controller().global_timer, 16.0f, 1e-4);
    rig.t.frames(1, kDt);
    EXPECT_FALSE(rig.overlay().up());
}

// The watch-video path: first load, the label, a watched video, one crystal
// saved at once, the countdown, the next video.
TEST(AdScheduler, AWatchedRewardedVideoPaysOneCrystalAndCountsDownTheLabel) {
    AdsRig rig;
    rig.build();
    rig.past_startup_ad();
    EXPECT_EQ(rig.label(), "Недоступно");
    reclam_controller& c = rig.controller();
    c.First_Load_Rewarded_AD();
    c.First_Load_Rewarded_AD();
    EXPECT_FALSE(c.first_load_ad);
    const int made = rig.networks().second().created_count();
    rig.t.run_for(0.6, kDt);
    EXPECT_TRUE(c.rewarded_video_ready);
    EXPECT_EQ(rig.label(), "СМОТРЕТЬ");
    EXPECT_EQ(rig.networks().second().created_count(), made) << "a second first-load asks nothing";

    c.ShowRewardedAD();
    ASSERT_TRUE(rig.overlay().up());
    EXPECT_TRUE(rig.overlay().shown().rewarded);
    // The countdown ends after 1 s: the reward comes, then the dismissal.
    while (rig.log.count("+1 crystal") == 0 && rig.world().time().time < 10.0) rig.t.frames(1, kDt);
    EXPECT_EQ(game::money::crystal1, 1.0f);
    EXPECT_EQ(rig.t.prefs().get_float(game::pref_keys::kCrystal), 1.0f) << "saved at once";
    EXPECT_TRUE(rig.log.contains("HandleRewarded event received: amout = 1, type = crystal"));
    // Paid between frames; the frame after has already counted down once.
    EXPECT_NEAR(c.timer, 16.0f - kDt, 1e-4);
    // A timer just under 16 reads as 16, and further down one just under 0.5 still reads as 1, so
    // the label does not simply cut off the fraction.
    EXPECT_EQ(rig.label(), "Wait: 16");
    rig.t.frames(1, kDt);
    EXPECT_EQ(rig.log.count("HandleRewardedAdDismissed event received"), 1);
    // The request comes with the reward and not with the dismissal: a video closed early is
    // dismissed too, but asks for no other.
    EXPECT_EQ(rig.networks().second().created_count(), made + 1) << "the next video is requested";

    // Refused while the cooldown is 0.5 or more; accepted below, while the label still reads 1.
    rig.t.run_for(0.6, kDt);
    EXPECT_TRUE(c.rewarded_video_ready);
    // The next video is loaded by now, so the cooldown is the only thing left that can refuse
    // these calls.
    while (c.timer >= 0.5f) {
        c.ShowRewardedAD();
        ASSERT_FALSE(rig.overlay().up()) << "timer " << c.timer;
        rig.t.frames(1, kDt);
    }
    EXPECT_EQ(rig.label(), "Wait: 1");
    c.ShowRewardedAD();
    EXPECT_TRUE(rig.overlay().up());
}

TEST(AdScheduler, AnyRewardAmountPaysOneCrystalAndTwoReportsPayTwo) {
    AdsRig rig;
    rig.build();
    rig.past_startup_ad();
    game::Reclam_contr_ya_rewarded& r = rig.rewarded();
    rig.controller().First_Load_Rewarded_AD();
    // Kept aside because the handler puts a new ad into rewardedAd, and the old one still has to
    // be asked whether it was destroyed.
    const auto first_ad = r.rewardedAd;
    // Called directly, with no ad shown, so that the amount can be chosen: a reported 10 still
    // pays 1.
    r.HandleRewarded({10, "gold"});
    EXPECT_EQ(game::money::crystal1, 1.0f);
    EXPECT_TRUE(rig.log.contains("HandleRewarded event received: amout = 10, type = gold"));
    const auto second_ad = r.rewardedAd;
    EXPECT_TRUE(first_ad->destroyed());
    r.HandleRewarded({10, "gold"});
    EXPECT_EQ(game::money::crystal1, 2.0f);
    EXPECT_EQ(rig.t.prefs().get_float(game::pref_keys::kCrystal), 2.0f);
    EXPECT_TRUE(second_ad->destroyed()) << "the second request replaces the first one's ad";
    // Each report adds 16 to the timer instead of setting it, and no frame has run in between, so
    // two of them make 32.
    EXPECT_NEAR(rig.controller().timer, 32.0f, 1e-4);
}

TEST(AdScheduler, AVideoClosedBeforeItsEndPaysNothingAndAsksForNoOther) {
    AdsRig rig;
    rig.build();
    rig.past_startup_ad();
    // Keeps the ad from closing by itself, so that the tap below is what ends it.
    rig.overlay().set_auto_close(false);
    rig.controller().First_Load_Rewarded_AD();
    rig.t.run_for(0.6, kDt);
    rig.controller().ShowRewardedAD();
    ASSERT_TRUE(rig.overlay().up());
    const int made = rig.networks().second().created_count();
    rig.t.frames(30, kDt);  // frames, not game time: the ad holds the game
    // A finger on the close control, half-way through.
    engine::Input& input = rig.t.input();
    const engine::ScreenSize screen = rig.world().screen();
    const glm::vec2 close = engine::AdOverlay::close_rect(screen).center();
    // Press and release go in as two input frames, the way a real tap arrives, and the overlay is
    // handed each of them in turn.
    input.begin_frame();
    input.pointer_down(0, close);
    EXPECT_TRUE(rig.overlay().take_pointers(input, screen));
    input.begin_frame();
    input.pointer_up(0, close);
    rig.overlay().take_pointers(input, screen);
    EXPECT_FALSE(rig.overlay().up());
    rig.t.run_for(2.0, kDt);
    EXPECT_EQ(rig.log.count("HandleRewardedAdDismissed event received"), 1);
    EXPECT_EQ(game::money::crystal1, 0.0f);
    EXPECT_EQ(rig.log.count("+1 crystal"), 0);
    EXPECT_EQ(rig.networks().second().created_count(), made);
    EXPECT_TRUE(rig.controller().rewarded_video_ready) << "unchanged by a show";
}

TEST(AdScheduler, AFailedRewardedLoadMakesTheLabelUnavailable) {
    engine::AdBehaviour b = AdsRig::quick();
    AdsRig rig(b);
    rig.build();
    rig.past_startup_ad();
    // Changed only once the start-up ad is over, because that ad needs a load that fills.
    b.fill_rate = 0.0f;
    rig.networks().configure(b);
    // Set by hand because no video has loaded yet and the flag would be false anyway; this way the
    // failed load is seen to clear it.
    rig.controller().rewarded_video_ready = true;
    rig.controller().First_Load_Rewarded_AD();
    rig.t.run_for(0.6, kDt);
    EXPECT_TRUE(rig.log.contains(
        "HandleRewardedAdFailedToLoad event received with message: no ad to show (no fill)"));
    EXPECT_FALSE(rig.controller().rewarded_video_ready);
    EXPECT_EQ(rig.label(), "Недоступно");
}

}  // namespace
