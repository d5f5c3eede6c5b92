// A shown ad holds the game: no game time passes under it (so the
// scheduler's cooldowns, counted in game time, wait too), while the ads'
// own clock plays it out; the game's time scale, its pause, is never
// touched by the ad.

#include <gtest/gtest.h>

#include <optional>

#include "ads/ads_rig.h"

namespace {

using ads_rig::AdsRig;
using ads_rig::kDt;

struct PauseCase {
    const char* label;
    float before;                 // the game's time scale when the ad comes up
    std::optional<float> during;  // set while the ad is up
    float after;                  // once it has gone
};

void PrintTo(const PauseCase& c, std::ostream* os) { *os << c.label; }

class AdHoldTest : public ::testing::TestWithParam<PauseCase> {};

TEST_P(AdHoldTest, GameTimeStandsStillUnderTheAdAndThePauseIsTheGames) {
    const PauseCase& c = GetParam();
    AdsRig rig;  // the start-up ad comes up at 0.5 s and plays for 1 s
    rig.build();
    engine::Time& clock = rig.world().time();
    clock.time_scale = c.before;
    for (int i = 0; i < 120 && !rig.overlay().up(); ++i) rig.t.frames(1, kDt);
    ASSERT_TRUE(rig.overlay().up());
    EXPECT_TRUE(clock.held);
    const double game = clock.time;
    const double run_clock = clock.unscaled_time;
    const float cooldown = rig.controller().global_timer;
    if (c.during) clock.time_scale = *c.during;

    rig.t.frames(30, kDt);
    EXPECT_EQ(clock.time, game) << "no game time under the ad";
    EXPECT_EQ(rig.controller().global_timer, cooldown) << "the cooldown waits with the game";
    EXPECT_NEAR(clock.unscaled_time - run_clock, 30 * kDt, 1e-4);
    EXPECT_TRUE(rig.overlay().up());

    for (int i = 0; i < 60 && rig.overlay().up(); ++i) rig.t.frames(1, kDt);
    ASSERT_FALSE(rig.overlay().up()) << "the ads' clock played it out";
    EXPECT_FALSE(clock.held);
    EXPECT_EQ(clock.time_scale, c.after);
    const double resumed = clock.time;
    rig.t.frames(1, kDt);
    EXPECT_NEAR(clock.time - resumed, kDt * c.after, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(Pauses, AdHoldTest,
                         ::testing::Values(PauseCase{"playing", 1.0f, std::nullopt, 1.0f},
                                           PauseCase{"paused_before_it", 0.0f, std::nullopt, 0.0f},
                                           PauseCase{"paused_while_up", 1.0f, 0.0f, 0.0f},
                                           PauseCase{"resumed_while_up", 0.0f, 1.0f, 1.0f}),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
