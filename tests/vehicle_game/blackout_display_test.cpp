/*
 * Checks the timed black screen image: it holds opaque for a tenth of a second, then loses 0.6
 * alpha per second, and its object goes in the first frame whose clock passes 2 s. Each test gets
 * a new rig, builds the fade, steps frames of a chosen length and reads the image colour. A
 * handle, which turns false with the object, tells when it has gone.
 */
#include "vehicle/blackout_display.h"

#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>
#include <string>
#include <vector>

#include "platform/ui/ui_components.h"
#include "vehicle_game/game_rig.h"

namespace {

using engine::GameObject;
using engine::Handle;
using game::blackout_display;
using testing_support::GameRig;
using testing_support::LogCapture;

class FadeTest : public ::testing::Test {
protected:
    // The garage instantiates the fade at the origin with no rotation.
    GameObject& spawn() {
        GameObject* fade = rig.world().instantiate("blackout", {0, 0, 0}, {1, 0, 0, 0});
        // ASSERT macros return void, so a helper with a result throws instead; GoogleTest reports
        // the exception as a failed test.
        if (!fade) throw std::runtime_error("the blackout template did not build");
        return *fade;
    }

    GameRig rig;
    LogCapture log;
};

TEST_F(FadeTest, TemplateCoversTheScreenInOpaqueBlackOnItsOwnCanvas) {
    GameObject& fade = spawn();
    EXPECT_NE(fade.get_component<engine::Canvas>(), nullptr);
    const auto* display = fade.get_component<blackout_display>();
    ASSERT_NE(display, nullptr);
    ASSERT_TRUE(display->child_image);
    const auto* image = display->child_image->get_component<engine::UIImage>();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->color, glm::vec4(0, 0, 0, 1));
    EXPECT_FALSE(image->raycast_target) << "the fade must not swallow the player's taps";
    const auto* rect = display->child_image->get_component<engine::UIRect>();
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->anchor_min, glm::vec2(0, 0));
    EXPECT_EQ(rect->anchor_max, glm::vec2(1, 1));
    // The streamed message runs only when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(log.lines().empty()) << log.lines().front();
}

TEST_F(FadeTest, HoldsThenFadesAndGoesInTheFramePastTwoSeconds) {
    rig.t.run_for(5.0, 0.1f);  // the fade's clock starts with the fade, not the game
    GameObject& fade = spawn();
    Handle<GameObject> handle = fade.handle();
    const GameObject& image_object = fade.transform().children().front()->game_object();
    const auto& image = *image_object.get_component<engine::UIImage>();

    // Frames of 0.5 s: the first already passes 0.1 s and fades.
    const float alpha_after[] = {0.7f, 0.4f, 0.1f, 0.0f};
    // Alpha falls by 0.6 * 0.5 = 0.3 a frame; the fourth step would reach -0.2 and stops at 0. The
    // handle is asserted first because image refers into the object.
    for (const float expected : alpha_after) {
        rig.t.frames(1, 0.5f);
        ASSERT_TRUE(handle);
        EXPECT_NEAR(image.color.a, expected, 1e-5f);
        EXPECT_EQ(glm::vec3(image.color), glm::vec3(0, 0, 0)) << "only alpha changes";
    }
    EXPECT_FLOAT_EQ(fade.get_component<blackout_display>()->globaltime, 2.0f);
    rig.t.frames(1, 0.5f);  // 2.5 s: past 2
    EXPECT_FALSE(handle);
}

TEST_F(FadeTest, ShortFramesHoldTheImageForATenthOfASecond) {
    GameObject& fade = spawn();
    const Handle<GameObject> handle = fade.handle();
    const auto& image =
        *fade.transform().children().front()->game_object().get_component<engine::UIImage>();
    // 1/32 is exact in binary, so frame sums carry no rounding and 64 frames land on 2.0 s
    // exactly.
    const float dt = 1.0f / 32.0f;
    rig.t.frames(3, dt);  // 0.094 s
    EXPECT_EQ(image.color.a, 1.0f);
    rig.t.frames(1, dt);  // 0.125 s: the first fading frame
    EXPECT_NEAR(image.color.a, 1.0f - 0.6f * dt, 1e-6f);
    // 60 frames in all, 57 of them fading: 57 * 0.01875 = 1.07, more than the full alpha, so it is
    // clamped at 0.
    rig.t.frames(56, dt);  // 1.875 s: faded out before it goes
    EXPECT_EQ(image.color.a, 0.0f);
    EXPECT_TRUE(handle);
    rig.t.frames(4, dt);  // 2.0 s, not yet past
    EXPECT_TRUE(handle);
    rig.t.frames(1, dt);
    EXPECT_FALSE(handle);
}

TEST_F(FadeTest, PausedFadeWaits) {
    GameObject& fade = spawn();
    const Handle<GameObject> handle = fade.handle();
    const auto& image =
        *fade.transform().children().front()->game_object().get_component<engine::UIImage>();
    rig.world().time().time_scale = 0.0f;
    // Unscaled, these frames would add up to 10 s, well past the 2 s end.
    rig.t.frames(100, 0.1f);
    EXPECT_TRUE(handle);
    EXPECT_EQ(image.color.a, 1.0f);
}

TEST_F(FadeTest, FadeWithoutItsImageStillGoes) {
    const auto roots = rig.t.build(R"({"objects": [{"name": "fade",
        "components": {"blackout_display": {"child_image": null}}}]})");
    const Handle<GameObject> handle = roots.front()->handle();
    rig.t.frames(4, 0.5f);
    EXPECT_TRUE(handle);
    rig.t.frames(1, 0.5f);
    EXPECT_FALSE(handle);
}

}  // namespace
