// The view control of the game screen, tapped through the user interface as
// a player's finger would, in the real game scene.
#include <gtest/gtest.h>

#include "platform/render/camera.h"
#include "platform/ui/button.h"
#include "platform/ui/ui_layout.h"
#include "support/game_world.h"

namespace {

TEST(ViewControlTest, TappingItSwitchesBetweenFollowAndCockpitViews) {
    testing_support::GameScene scene;
    ASSERT_TRUE(scene.start({}, 1));
    engine::World& world = scene.world();
    // The game opens in the garage; leave it for the drive's controls.
    ASSERT_EQ(scene.press("button_back"), "");

    engine::Camera* camera = world.find("Main Camera")->get_component<engine::Camera>();
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->field_of_view, 60.0f);

    glm::vec2 centre{-1.0f};
    for (const engine::UiElement& element : engine::layout_ui(world)) {
        if (element.object->name() == "button_change_view") centre = element.rect.center();
    }
    ASSERT_GE(centre.x, 0.0f) << "the view control is on the game screen";

    auto tap = [&scene, centre] {
        scene.input().begin_frame();
        scene.input().pointer_down(7, centre);
        scene.frames(1);
        scene.input().begin_frame();
        scene.input().pointer_up(7, centre);
        scene.frames(1);
        scene.input().begin_frame();
        scene.frames(1);
    };
    tap();
    EXPECT_EQ(camera->field_of_view, 40.0f) << "cockpit view";
    tap();
    EXPECT_EQ(camera->field_of_view, 60.0f) << "follow view";
}

}  // namespace
