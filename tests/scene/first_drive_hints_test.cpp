// The first drives' hints in the real game scene: one at a time, in order,
// each remembered once shown, and never over the pause screen, an ad or the
// city map.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/game_world.h"

namespace {

const std::vector<std::string> kHints = {"steer", "gas_brake", "tow", "fuel_station"};

class FirstDriveHintsTest : public ::testing::Test {
protected:
    void drive(std::initializer_list<std::pair<const char*, float>> stored = {}) {
        ASSERT_TRUE(scene.start(stored, 3));
        ASSERT_EQ(scene.press("button_back"), "");
    }
    // The hint on the screen now, or "".
    std::string shown() {
        std::string found;
        for (const std::string& name : kHints) {
            engine::GameObject* hint = scene.at("Canvas/hints/hint_" + name);
            if (hint && hint->active_in_hierarchy()) {
                EXPECT_EQ(found, "") << "two hints at once";
                found = name;
            }
        }
        return found;
    }
    bool seen(const std::string& name) {
        return scene.world().prefs().has_key("hint_seen_" + name);
    }
    bool wait_for(const std::string& name, double seconds = 8.0) {
        return scene.run_until([&] { return shown() == name; }, seconds);
    }

    testing_support::GameScene scene;
};

TEST_F(FirstDriveHintsTest, EachShowsInTurnForAFewSecondsAndIsRemembered) {
    drive();
    for (const std::string& name : kHints) {
        ASSERT_TRUE(wait_for(name)) << name;
        EXPECT_FALSE(seen(name)) << name << " is remembered once it has been shown";
        const double from = scene.world().time().time;
        ASSERT_TRUE(scene.run_until([&] { return shown() != name; }, 10.0)) << name;
        EXPECT_NEAR(scene.world().time().time - from, 4.0, 0.1) << name;
        EXPECT_EQ(scene.world().prefs().get_float("hint_seen_" + name), 1.0f);
    }
    scene.frames(600);
    EXPECT_EQ(shown(), "") << "every hint shows once";
}

TEST_F(FirstDriveHintsTest, SeenHintsAreSkippedAndNoneShowsInTheGarage) {
    // The garage first: no hint over the showroom.
    ASSERT_TRUE(scene.start({{"hint_seen_steer", 1.0f}, {"hint_seen_tow", 1.0f}}, 3));
    scene.frames(300);
    EXPECT_EQ(shown(), "");
    ASSERT_EQ(scene.press("button_back"), "");
    ASSERT_TRUE(wait_for("gas_brake"));
    ASSERT_TRUE(wait_for("fuel_station", 10.0)) << "tow was seen before";
}

TEST_F(FirstDriveHintsTest, HiddenUnderPauseAdsAndTheCityMapThenFinishTheirTime) {
    drive();
    ASSERT_TRUE(wait_for("steer"));
    scene.frames(60);  // a second of its four

    struct Cover {
        const char* what;
        std::function<void()> on, off;
    };
    const Cover covers[] = {
        {"pause", [&] { ASSERT_EQ(scene.press("button_pause"), ""); },
         [&] { ASSERT_EQ(scene.press("button_resume"), ""); }},
        // What a shown ad does to the game's clock.
        {"ad", [&] { scene.world().time().held = true; },
         [&] { scene.world().time().held = false; }},
        {"city map", [&] { ASSERT_EQ(scene.press("minimap"), ""); },
         [&] { ASSERT_EQ(scene.press("button_close_map"), ""); }},
    };
    for (const Cover& cover : covers) {
        cover.on();
        scene.frames(2);
        EXPECT_EQ(shown(), "") << cover.what;
        scene.frames(600);
        EXPECT_EQ(shown(), "") << cover.what;
        EXPECT_FALSE(seen("steer")) << cover.what << " does not use up the hint's time";
        cover.off();
        ASSERT_TRUE(wait_for("steer", 0.5)) << "back after the " << cover.what;
    }
    // The rest of its time, about three seconds, then the next.
    const double from = scene.world().time().time;
    ASSERT_TRUE(scene.run_until([&] { return seen("steer"); }, 5.0));
    EXPECT_NEAR(scene.world().time().time - from, 3.0, 0.2);
}

}  // namespace
