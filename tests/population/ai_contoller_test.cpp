// The population controller: its class-wide slot, the player reference it
// refreshes, the frame-rate counter and the status overlay.
#include "population/ai_contoller.h"

#include <gtest/gtest.h>

#include <span>
#include <string>

#include "platform/core/game_object.h"
#include "platform/ui/gui.h"
#include "support/test_world.h"

namespace {

using game::AIContoller;

// Each test gets its own TestWorld, so the class-wide slot is filled anew by the world that the
// test builds.
class AIContollerTest : public ::testing::Test {
protected:
    // Takes the component's fields as JSON object text, so the default argument leaves them at the
    // component's own defaults. The result comes from the class-wide slot, so it is the controller
    // built last.
    AIContoller& make(const std::string& fields = "{}") {
        w.build(R"({"objects": [{"name": "eye"}, {"name": "other"},
            {"name": "ai", "components": {"AIContoller": )" +
                fields + "}}]}");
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
    // The 0.001 s frame below must not complete a sample, or the rate set here would be recomputed
    // before it is drawn. The text rounds 59.86 to 59.9.
    ai.fps = 59.86f;
    ai.currentVehicles = -1;  // the counts are shown as they are
    w.frames(1, 0.001f);
    EXPECT_EQ(labels()[0].text, "Max Vehicles: -1/8");
    EXPECT_EQ(labels()[2].text, "FPS: 59.9");
}

TEST_F(AIContollerTest, RateIsSampledOnceMoreThanATenthHasPassedAndCarriesTheRest) {
    AIContoller& ai = make();
    w.frames(3, 0.03f);  // 0.09 s: not yet
    EXPECT_EQ(ai.fps, 0.0f);
    EXPECT_EQ(ai.frameCount, 3);
    w.frames(1, 0.03f);  // 0.12 s over 4 frames
    EXPECT_NEAR(ai.fps, 4.0f / 0.12f, 1e-3f);
    // The sample keeps 0.12 - 0.1 = 0.02 s but restarts the frame count, so the next rate is 3 /
    // 0.11, about 27.3.
    EXPECT_NEAR(ai.dt, 0.02f, 1e-5f);
    EXPECT_EQ(ai.frameCount, 0);
    w.frames(3, 0.03f);  // 0.02 + 0.09 = 0.11 s over 3 frames
    EXPECT_NEAR(ai.fps, 3.0f / 0.11f, 1e-3f);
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
    // A single frame of 0.5 s already exceeds the sampling interval, so an unchanged rate shows
    // that sampling stops along with the drawing.
    w.frames(10, 0.5f);
    EXPECT_EQ(ai.fps, last) << "keeps its last value";
}

TEST_F(AIContollerTest, PlayerIsTakenAtCreationAndEveryHalfSecond) {
    AIContoller& ai = make(R"({"playerCamera": "eye"})");
    engine::GameObject* eye = w.world().find("eye");
    EXPECT_EQ(ai.player.get(), eye) << "set at creation, before any frame";
    // The new handle is not followed at once: at 0.45 s the old player is still in place, and the
    // refresh due at 0.5 s swaps it.
    ai.playerCamera = w.world().find("other")->handle();
    w.run_for(0.45);
    EXPECT_EQ(ai.player.get(), eye);
    w.run_for(0.1);
    EXPECT_EQ(ai.player.get(), w.world().find("other"));
    EXPECT_EQ(ai.player_transform(), &w.world().find("other")->transform());
    // An empty handle is taken over at the next refresh like any other, after which
    // player_transform() is null and callers have to check for that.
    ai.playerCamera = {};
    w.run_for(0.5);
    EXPECT_EQ(ai.player_transform(), nullptr);
}

TEST_F(AIContollerTest, ASecondControllerTakesOverAndTheFirstKeepsDrawing) {
    AIContoller& first = make();
    // Building again adds to the world, so `first` stays valid and both controllers draw their
    // three labels below.
    w.build(
        R"({"objects": [{"name": "ai2", "components": {"AIContoller": {"maxVehicles": 40}}}]})");
    AIContoller& second = *AIContoller::manager;
    EXPECT_NE(&first, &second);
    EXPECT_EQ(second.maxVehicles, 40);
    w.frames(1);
    ASSERT_EQ(labels().size(), 6u);
    // The first controller keeps the default cap of 8 and the second shows 40, so exactly one
    // match proves that the labels come from two controllers.
    int caps8 = 0;
    for (const auto& label : labels()) caps8 += label.text == "Max Vehicles: 0/8" ? 1 : 0;
    EXPECT_EQ(caps8, 1);
}

}  // namespace
