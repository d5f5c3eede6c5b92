// The population controller: its class-wide slot, the player reference it
// refreshes, the frame-rate counter and the status overlay.
#include "population/ai_contoller.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <span>
#include <string>

#include "platform/core/game_object.h"
#include "platform/input/input.h"
#include "platform/settings/settings.h"
#include "platform/ui/gui.h"
#include "support/test_world.h"

namespace {

using game::AIContoller;

class AIContollerTest : public ::testing::Test {
protected:
    // The overlay is a developer's: these tests turn its setting on unless they say.
    AIContoller& make(const std::string& fields = "{}", bool status_overlay = true) {
        // Set before the scene is built, so the controller finds it in place whenever it first
        // looks.
        w.world().service<engine::RunSettings>().values.status_overlay = status_overlay;
        // fields is spliced in as text and has to be a whole JSON object. eye and other are there
        // for tests to name as playerCamera.
        w.build(R"({"objects": [{"name": "eye"}, {"name": "other"},
            {"name": "ai", "components": {"AIContoller": )" +
                fields + "}}]}");
        // The slot holds the newest controller, so this is the one just built even if an older one
        // is still in the world.
        return *AIContoller::manager;
    }
    std::span<const engine::Gui::Label> labels() { return engine::gui(w.world()).labels(); }

    testing_support::TestWorld w;
};

TEST_F(AIContollerTest, OverlayShowsCountsAndRateInBlackAtItsRectangles) {
    AIContoller& ai = make(R"({"maxVehicles": 8, "maxHumans": 8})");
    ai.currentVehicles = 3;
    ai.currentHumans = 2;
    w.frames(1);
    // Before 0.1 s of frames the rate is 0, still with one decimal.
    ASSERT_EQ(labels().size(), 3u);
    const struct {
        engine::Rect rect;
        const char* text;
    } expected[] = {{{10, 30, 200, 20}, "Max Vehicles: 3/8"},
                    {{10, 60, 200, 20}, "Max Humans: 2/8"},
                    {{10, 100, 200, 20}, "FPS: 0.0"}};
    for (std::size_t i = 0; i < 3; ++i) {
        const engine::Gui::Label& label = labels()[i];
        EXPECT_EQ(label.text, expected[i].text);
        EXPECT_EQ(label.rect.x, expected[i].rect.x);
        EXPECT_EQ(label.rect.y, expected[i].rect.y);
        EXPECT_EQ(label.rect.w, expected[i].rect.w);
        EXPECT_EQ(label.rect.h, expected[i].rect.h);
        EXPECT_EQ(label.color, glm::vec4(0, 0, 0, 1));
    }
    ai.fps = 59.86f;
    ai.currentVehicles = -1;  // the counts are shown as they are
    // At 0.001 s this frame leaves the time since the start under 0.1 s, so no sample overwrites
    // the fps set above and the text shows 59.86 rounded.
    w.frames(1, 0.001f);
    EXPECT_EQ(labels()[0].text, "Max Vehicles: -1/8");
    EXPECT_EQ(labels()[2].text, "FPS: 59.9");
}

TEST_F(AIContollerTest, RateIsSampledOnceMoreThanATenthHasPassed) {
    AIContoller& ai = make();
    w.frames(3, 0.03f);  // 0.09 s: not yet
    EXPECT_EQ(ai.fps, 0.0f);
    EXPECT_EQ(ai.frameCount, 3);
    w.frames(1, 0.03f);  // 0.12 s over 4 frames
    EXPECT_NEAR(ai.fps, 4.0f / 0.12f, 1e-3f);
    EXPECT_EQ(ai.dt, 0.0f);
    EXPECT_EQ(ai.frameCount, 0);
    // Two frames of 0.05 s reach the limit without passing it, so fps still reads 33.3 from the
    // sample before; the third frame makes it 3 / 0.12 = 25.
    w.frames(2, 0.05f);  // 0.10 s: not more than a tenth
    EXPECT_NEAR(ai.fps, 4.0f / 0.12f, 1e-3f);
    w.frames(1, 0.02f);  // 0.12 s over 3 frames
    EXPECT_NEAR(ai.fps, 3.0f / 0.12f, 1e-3f);
}

// At a steady rate every sample reads that rate, whatever the sample's phase.
TEST_F(AIContollerTest, EverySampleOfASteadyRateReadsIt) {
    for (const float rate : {60.0f, 144.0f, 30.0f, 24.0f, 7.0f}) {
        SCOPED_TRACE(rate);
        AIContoller& ai = make();
        int samples = 0;
        for (int frame = 0; frame < static_cast<int>(rate) * 3; ++frame) {
            w.frames(1, 1.0f / rate);
            // A sample resets frameCount, so a 0 after a frame marks one just taken.
            if (ai.frameCount != 0) continue;
            ++samples;
            // Compared as the overlay prints it, to one decimal, so float error under 0.05 is let
            // through.
            char shown[16];
            std::snprintf(shown, sizeof shown, "%.1f", static_cast<double>(ai.fps));
            ASSERT_EQ(std::string(shown), std::to_string(static_cast<int>(rate)) + ".0")
                << "sample " << samples;
        }
        // A sample every tenth of a second and a frame.
        EXPECT_GE(samples, static_cast<int>(3.0f * rate / (0.1f * rate + 1.0f)));
        w.world().unload_all();
    }
}

// The game's time stands still while paused; the frames still come, so the
// rate goes on by the run's clock.
TEST_F(AIContollerTest, RateKeepsToTheClockWhileThePauseStopsGameTime) {
    AIContoller& ai = make();
    w.world().time().time_scale = 0.0f;
    w.frames(60);
    EXPECT_NEAR(ai.fps, 60.0f, 0.05f);
    w.world().time().time_scale = 1.0f;
    // Eight frames last 0.13 s, long enough for a sample that ends after the pause, so a jump from
    // the change of time scale would show.
    w.frames(8);
    EXPECT_NEAR(ai.fps, 60.0f, 0.05f);
}

TEST_F(AIContollerTest, WithoutStatusNothingIsDrawnOrCounted) {
    AIContoller& ai = make(R"({"showStatus": false})");
    w.frames(30);
    EXPECT_TRUE(labels().empty());
    EXPECT_EQ(ai.fps, 0.0f);
    EXPECT_EQ(ai.frameCount, 0);
    ai.showStatus = true;
    w.frames(10);
    EXPECT_GT(ai.fps, 0.0f);
    const float last = ai.fps;
    ai.showStatus = false;
    // Were these half-second frames counted, the rate would drop to 2.
    w.frames(10, 0.5f);
    EXPECT_EQ(ai.fps, last) << "keeps its last value";
}

TEST_F(AIContollerTest, OverlayIsOffUnlessTheSettingOrF3TurnsItOn) {
    // shown is the setting and showStatus together: neither turns the overlay on alone, and
    // showStatus defaults to true. F3 then flips the result, whichever of them held it off.
    const struct {
        const char* scene;  // the controller's fields as the scene sets them
        bool setting;
        bool shown;
    } cases[] = {
        {"{}", false, false},
        {R"({"showStatus": true})", false, false},
        {"{}", true, true},
        {R"({"showStatus": false})", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.scene) + (c.setting ? " setting on" : " setting off"));
        AIContoller& ai = make(c.scene, c.setting);
        w.frames(10);
        EXPECT_EQ(ai.showStatus, c.shown);
        EXPECT_EQ(labels().size(), c.shown ? 3u : 0u);
        EXPECT_EQ(ai.fps != 0.0f, c.shown) << "counted only while shown";

        w.input().press_key(engine::Key::F3);
        // F3 is down for this one frame and released before the ten below, which must not toggle
        // again.
        w.frames(1);
        w.input().release_key(engine::Key::F3);
        w.input().begin_frame();
        EXPECT_EQ(ai.showStatus, !c.shown) << "F3 toggles it";
        EXPECT_EQ(labels().size(), c.shown ? 0u : 3u);
        w.frames(10);
        EXPECT_EQ(ai.showStatus, !c.shown) << "once per press";
        w.world().unload_all();
    }
}

TEST_F(AIContollerTest, PlayerIsTakenAtCreationAndEveryHalfSecond) {
    AIContoller& ai = make(R"({"playerCamera": "eye"})");
    engine::GameObject* eye = w.world().find("eye");
    EXPECT_EQ(ai.player.get(), eye) << "set at creation, before any frame";
    ai.playerCamera = w.world().find("other")->handle();
    // Changing playerCamera does not touch player by itself: at 0.45 s the old reference stands,
    // and the refresh at 0.5 s falls within the next 0.1 s.
    w.run_for(0.45);
    EXPECT_EQ(ai.player.get(), eye);
    w.run_for(0.1);
    EXPECT_EQ(ai.player.get(), w.world().find("other"));
    EXPECT_EQ(ai.player_transform(), &w.world().find("other")->transform());
    ai.playerCamera = {};
    // Brings the time to 1.05 s, past the second refresh, which takes over an empty reference too.
    w.run_for(0.5);
    EXPECT_EQ(ai.player_transform(), nullptr);
}

TEST_F(AIContollerTest, ASecondControllerTakesOverAndTheFirstKeepsDrawing) {
    AIContoller& first = make();
    w.build(
        R"({"objects": [{"name": "ai2", "components": {"AIContoller": {"maxVehicles": 40}}}]})");
    AIContoller& second = *AIContoller::manager;
    EXPECT_NE(&first, &second);
    EXPECT_EQ(second.maxVehicles, 40);
    w.frames(1);
    ASSERT_EQ(labels().size(), 6u);
    int caps8 = 0;
    // Both controllers draw three labels. The second has a cap of 40, so one match for the default
    // cap of 8 shows that the first still draws its own, without relying on the order of the
    // labels.
    for (const auto& label : labels()) caps8 += label.text == "Max Vehicles: 0/8" ? 1 : 0;
    EXPECT_EQ(caps8, 1);
}

}  // namespace
