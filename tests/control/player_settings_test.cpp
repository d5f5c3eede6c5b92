// Reading the player's choices from the store, which of its keys outlive the
// garage's restart, and the shapes of tilt and wheel steering.
#include "control/player_settings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <limits>
#include <string>
#include <utility>

#include "control/driving_scheme.h"
#include "control/steering_wheel.h"
#include "platform/prefs/pref_store.h"
#include "support/test_world.h"

namespace {

using game::PlayerSettings;
using Scheme = game::setting_keys::ControlScheme;

// Writes each pair as a float into a store in its own temporary directory, so no case sees
// another's values, and hands the settings back by value. The directory is declared before the
// store, so it is destroyed after it and exists for as long as the store does.
PlayerSettings read(std::initializer_list<std::pair<const char*, float>> stored,
                    bool overlay_default = false) {
    testing_support::TempDir dir;
    engine::PrefStore prefs(dir.path());
    for (const auto& [key, value] : stored) prefs.set_float(key, value);
    return PlayerSettings::read(prefs, overlay_default);
}

TEST(PlayerSettingsTest, AbsentKeysReadAsTheirDefaults) {
    const PlayerSettings s = read({});
    EXPECT_EQ(s.volume_master, 1.0f);
    EXPECT_EQ(s.volume_engine, 1.0f);
    EXPECT_EQ(s.volume_effects, 1.0f);
    EXPECT_EQ(s.control_scheme, Scheme::sticks);
    EXPECT_EQ(s.steer_sensitivity, 1.0f);
    EXPECT_EQ(s.tilt_neutral, 0.0f);
    EXPECT_TRUE(s.haptics);
    EXPECT_EQ(s.graphics_quality, -1) << "left for a window to choose for its device";
    EXPECT_FALSE(s.status_overlay);
    EXPECT_TRUE(read({}, true).status_overlay) << "the settings file's choice while absent";
    EXPECT_FALSE(read({{"setting_status_overlay", 0.0f}}, true).status_overlay)
        << "the player's choice over the file's";
}

// A store edited by hand (or by an older game) never gives a value out of range.
TEST(PlayerSettingsTest, ValuesAreHeldToTheirRanges) {
    // A number out of range moves to the nearest end of its range instead of falling back to the
    // default: a sensitivity of 0.1 reads as 0.5, although an absent one reads as 1.
    const PlayerSettings s = read({{"setting_volume_master", 7.0f},
                                   {"setting_volume_engine", -1.0f},
                                   {"setting_volume_effects", 0.35f},
                                   {"setting_control_scheme", 9.0f},
                                   {"setting_steer_sensitivity", 0.1f},
                                   {"setting_tilt_neutral", -400.0f},
                                   {"setting_haptics", 0.0f},
                                   {"setting_graphics_quality", 2.4f}});
    EXPECT_EQ(s.volume_master, 1.0f);
    EXPECT_EQ(s.volume_engine, 0.0f);
    EXPECT_FLOAT_EQ(s.volume_effects, 0.35f);
    // 9 lands on the last scheme. The separate reads below cover a fraction, where 2.4 reads as 2,
    // and a number below the first scheme.
    EXPECT_EQ(s.control_scheme, Scheme::wheel);
    EXPECT_EQ(s.steer_sensitivity, 0.5f);
    EXPECT_EQ(s.tilt_neutral, -90.0f);
    EXPECT_FALSE(s.haptics);
    EXPECT_EQ(s.graphics_quality, 2);
    EXPECT_EQ(read({{"setting_control_scheme", 2.4f}}).control_scheme, Scheme::tilt);
    EXPECT_EQ(read({{"setting_control_scheme", -3.0f}}).control_scheme, Scheme::sticks);
}

TEST(PlayerSettingsTest, OnlyChoicesAndHintsSurviveTheRestart) {
    // The match is on a whole prefix, underscore included, at the very start of the key and with
    // case respected. So "setting_" alone is kept, while "settings_x", "xhint_a" and
    // "Setting_haptics" are not.
    const struct {
        const char* key;
        bool kept;
    } cases[] = {
        {"setting_volume_master", true},
        {"setting_", true},
        {"hint_seen_tow", true},
        {"hint_", true},
        {"settings_x", false},
        {"setting", false},
        {"hints", false},
        {"Setting_haptics", false},
        {"money_save", false},
        {"record_distance", false},
        {"mission_1_done", false},
        {"xhint_a", false},
    };
    for (const auto& c : cases) EXPECT_EQ(game::survives_restart(c.key), c.kept) << c.key;
}

TEST(TiltSteerTest, DeadZoneThenALinearRiseToFullLock) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // With a dead zone of 3 and full lock at 25, steering is (|roll| - 3) / 22 with the sign of
    // the roll, held to 1 either way. A roll of 14 gives 11 / 22 = 0.5. A NaN roll must steer
    // straight ahead, since a NaN result would fail the comparison.
    const struct {
        float roll, steer;
    } cases[] = {
        {0.0f, 0.0f},    {3.0f, 0.0f},  {-3.0f, 0.0f},   {3.5f, 0.5f / 22.0f}, {14.0f, 0.5f},
        {-14.0f, -0.5f}, {25.0f, 1.0f}, {-90.0f, -1.0f}, {nan, 0.0f},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(game::tilt_steer(c.roll, 3.0f, 25.0f), c.steer, 1e-6f) << c.roll;
    }
}

TEST(SteeringWheelTest, BearingChangeGoesTheShortWayRound) {
    // The change is signed and wraps at half a turn: 170 to -170 is -340 by subtraction, and
    // adding 360 gives 20. The last row shows that a bearing past 180 is accepted too.
    const struct {
        float from, to, change;
    } cases[] = {
        {0.0f, 30.0f, 30.0f},      {30.0f, 0.0f, -30.0f}, {170.0f, -170.0f, 20.0f},
        {-170.0f, 170.0f, -20.0f}, {-90.0f, 0.0f, 90.0f}, {179.0f, 181.0f, 2.0f},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(game::bearing_change(c.from, c.to), c.change, 1e-4f) << c.from << " " << c.to;
    }
}

}  // namespace
