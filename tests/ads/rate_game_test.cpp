// The rate prompt: its waits, the 75/76 draw, the three answers and
// "save_rate" across launches and the restart.

#include <gtest/gtest.h>

#include "ads/ads_rig.h"
#include "economy/pref_keys.h"
#include "platform/os/open_url.h"
#include "platform/prefs/pref_store.h"

namespace {

using ads_rig::AdsRig;
using game::RateGame;

// Records what would be opened instead of starting a browser.
class OpenedUrls {
public:
    // set_url_opener hands back the opener it replaces, which is kept for the destructor. The
    // lambda holds `this`, so the recorder must stay where it was built for as long as it is
    // installed. `urls` is declared before `previous_`, so it exists before the opener can be
    // called.
    OpenedUrls()
        : previous_(engine::set_url_opener([this](const std::string& url) {
              urls.push_back(url);
              return true;
          })) {}
    ~OpenedUrls() { engine::set_url_opener(previous_); }
    std::vector<std::string> urls;

private:
    engine::UrlOpener previous_;
};

TEST(RateGame, NeitherOpensNorDrawsInTheFirstThirtySeconds) {
    AdsRig rig;
    rig.build();
    RateGame& rate = rig.rate();
    rig.t.frames(1, 0.1f);
    EXPECT_FALSE(rig.rate_panel().active_self());
    while (rig.world().time().time < 29.9) {
        // The generator is copied before the call, and the copy's next number must match the real
        // one's: a draw inside the call would have moved the real one on. The comparison itself
        // uses up a number, so each pass takes a new copy.
        const engine::Random before = rig.world().random();
        rate.RateOpenPanel_randomChance();
        engine::Random copy = before;
        ASSERT_EQ(copy.range(0, 1 << 30), rig.world().random().range(0, 1 << 30))
            << "a draw was made at " << rig.world().time().time;
        rig.t.frames(1, 0.1f);
    }
    EXPECT_FALSE(rate.rate_ready);
    EXPECT_FALSE(rig.rate_panel().active_self());
    // The loop ends just short of 30 s; 0.2 s more carries the clock past the wait.
    rig.t.run_for(0.2, 0.1f);
    EXPECT_TRUE(rate.rate_ready);
}

class RateDrawTest : public ::testing::TestWithParam<std::pair<int, bool>> {};

TEST_P(RateDrawTest, DrawsFromSeventySixOpenThePanel) {
    const auto [draw, opens] = GetParam();
    AdsRig rig;
    rig.build();
    rig.t.run_for(30.1, 0.1f);
    // Seeding comes after the wait and straight before the call, so that no frame in between can
    // use up the arranged draw.
    rig.world().random().seed(ads_rig::seed_for({{0, 100, draw}}));
    rig.rate().RateOpenPanel_randomChance();
    EXPECT_EQ(rig.rate_panel().active_self(), opens);
    EXPECT_TRUE(rig.rate().rate_ready) << "opening changes no field";
    EXPECT_FALSE(rig.rate().rate_saved);
}

INSTANTIATE_TEST_SUITE_P(Boundary, RateDrawTest,
                         ::testing::Values(std::pair{0, false}, std::pair{75, false},
                                           std::pair{76, true}, std::pair{99, true}));

TEST(RateGame, LaterWaitsFourHundredSecondsAndIsForgottenByTheNextLaunch) {
    AdsRig rig;
    rig.build();
    rig.t.run_for(30.1, 0.1f);
    // Opened by hand, so the test does not hang on the draw.
    rig.rate_panel().set_active(true);
    rig.rate().RateClosePanel_Later();
    EXPECT_FALSE(rig.rate_panel().active_self());
    EXPECT_FALSE(rig.rate().rate_ready);
    EXPECT_EQ(rig.rate().rate_first_timer, 400.0f);
    // 399.8 s stops two steps short of the 400 s wait and 0.4 s more ends two steps past it, so
    // rounding in the summed steps cannot tip either check.
    rig.t.run_for(399.8, 0.1f);
    EXPECT_FALSE(rig.rate().rate_ready);
    rig.t.run_for(0.4, 0.1f);
    EXPECT_TRUE(rig.rate().rate_ready);
    EXPECT_FALSE(rig.t.prefs().has_key(game::pref_keys::kSaveRate));
}

TEST(RateGame, OffAndRateNowAreRememberedAcrossLaunchesUntilTheRestartWipesThem) {
    for (const bool rate_now : {false, true}) {
        SCOPED_TRACE(rate_now ? "rate now" : "off");
        OpenedUrls opened;
        AdsRig rig;
        rig.build();
        rig.t.run_for(30.1, 0.1f);
        if (rate_now) {
            rig.rate().RateAndReview();
            ASSERT_EQ(opened.urls.size(), 1u);
            EXPECT_EQ(opened.urls[0], rig.settings().store_page_url);
        } else {
            rig.rate().RateClosePanel_Off();
            EXPECT_TRUE(opened.urls.empty());
        }
        EXPECT_TRUE(rig.rate().rate_saved);
        EXPECT_FALSE(rig.rate().rate_ready);
        // The fallback of 0 keeps a missing key from passing for a saved 1.
        EXPECT_EQ(rig.t.prefs().get_float(game::pref_keys::kSaveRate, 0.0f), 1.0f);
        rig.rate().RateOpenPanel_randomChance();
        EXPECT_FALSE(rig.rate_panel().active_self());

        // The next launch reads the store from disk.
        rig.t.reopen_prefs();
        rig.world().unload_all();
        rig.build();
        rig.t.frames(1, 0.1f);
        EXPECT_TRUE(rig.rate().rate_saved);
        // Forty seconds is past the 30 s wait of a launch with nothing saved, so `rate_ready`
        // staying false shows that the saved answer holds the prompt back.
        rig.t.run_for(40.0, 0.5f);
        EXPECT_FALSE(rig.rate().rate_ready);

        // The restart deletes every key; the launch after it waits 30 s again.
        rig.t.prefs().delete_all();
        rig.t.reopen_prefs();
        rig.world().unload_all();
        rig.build();
        rig.t.frames(1, 0.1f);
        EXPECT_FALSE(rig.rate().rate_saved);
        // With the first frame's 0.1 s this makes 29.1 s, still inside the wait; 1.5 s more makes
        // 30.6 s.
        rig.t.run_for(29.0, 0.5f);
        EXPECT_FALSE(rig.rate().rate_ready);
        rig.t.run_for(1.5, 0.5f);
        EXPECT_TRUE(rig.rate().rate_ready);
    }
}

TEST(RateGame, AStorePageOnAHostNotAllowedIsNotOpened) {
    OpenedUrls opened;
    AdsRig rig;
    rig.settings().open_url_hosts = {"elsewhere.example.org"};
    rig.build();
    rig.t.run_for(30.1, 0.1f);
    rig.rate().RateAndReview();
    EXPECT_TRUE(opened.urls.empty());
    EXPECT_TRUE(rig.log.contains("is not in the allowed list"));
    EXPECT_TRUE(rig.rate().rate_saved) << "the answer counts all the same";
}

}  // namespace
