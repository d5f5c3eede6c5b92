// The first drives' hints in the real game scene: one at a time, in order,
// each remembered once shown, and never over the pause screen, an ad or the
// city map.
#include "scene/first_drive_hints.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/game_world.h"

namespace {

const std::vector<std::string> kHints = {"steer", "gas_brake", "tow", "fuel_station"};
// Shorter hints and longer frames than the game's, so a test drives in seconds.
constexpr float kSeconds = 1.0f;
constexpr float kStep = 0.05f;

class FirstDriveHintsTest : public ::testing::Test {
protected:
    void start(std::initializer_list<std::pair<const char*, float>> stored = {}) {
        ASSERT_TRUE(scene.start(stored, 3));
        auto* hints = scene.at("Canvas/hints")->get_component<game::first_drive_hints>();
        ASSERT_NE(hints, nullptr);
        hints->seconds = kSeconds;
        hints->gap = 0.5f;
    }
    void drive() {
        start();
        ASSERT_EQ(scene.press("button_back"), "");
    }
    void frames(int n) { scene.frames(n, kStep); }
    bool run_until(const std::function<bool()>& done, double seconds) {
        return scene.run_until(done, seconds, kStep);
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
        return run_until([&] { return shown() == name; }, seconds);
    }

    testing_support::GameScene scene;
};

TEST_F(FirstDriveHintsTest, EachShowsInTurnForAFewSecondsAndIsRemembered) {
    drive();
    for (const std::string& name : kHints) {
        ASSERT_TRUE(wait_for(name)) << name;
        EXPECT_FALSE(seen(name)) << name << " is remembered once it has been shown";
        const double from = scene.world().time().time;
        ASSERT_TRUE(run_until([&] { return shown() != name; }, 5.0)) << name;
        EXPECT_NEAR(scene.world().time().time - from, kSeconds, 1.5 * kStep) << name;
        EXPECT_EQ(scene.world().prefs().get_float("hint_seen_" + name), 1.0f);
    }
    frames(100);
    EXPECT_EQ(shown(), "") << "every hint shows once";
}

TEST_F(FirstDriveHintsTest, SeenHintsAreSkippedAndNoneShowsInTheGarage) {
    // The garage first: no hint over the showroom.
    start({{"hint_seen_steer", 1.0f}, {"hint_seen_tow", 1.0f}});
    frames(60);
    EXPECT_EQ(shown(), "");
    ASSERT_EQ(scene.press("button_back"), "");
    ASSERT_TRUE(wait_for("gas_brake"));
    ASSERT_TRUE(wait_for("fuel_station", 4.0)) << "tow was seen before";
}

TEST_F(FirstDriveHintsTest, HiddenUnderPauseAdsAndTheCityMapThenFinishTheirTime) {
    drive();
    ASSERT_TRUE(wait_for("steer"));
    frames(6);  // 0.3 s of its second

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
        frames(1);
        EXPECT_EQ(shown(), "") << cover.what;
        frames(60);
        EXPECT_EQ(shown(), "") << cover.what;
        EXPECT_FALSE(seen("steer")) << cover.what << " does not use up the hint's time";
        cover.off();
        ASSERT_TRUE(wait_for("steer", 0.5)) << "back after the " << cover.what;
    }
    // The rest of its time, then the next.
    const double from = scene.world().time().time;
    ASSERT_TRUE(run_until([&] { return seen("steer"); }, 2.0));
    EXPECT_NEAR(scene.world().time().time - from, kSeconds - 0.3, 3 * kStep);
}

}  // namespace
