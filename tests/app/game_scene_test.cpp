// Rules of the game scene that depend on which component runs first in a
// frame, and controls that must reach their operations, checked on the real
// scene file with its real controls.
#include <gtest/gtest.h>

#include <glm/glm.hpp>
#include <string>

#include "economy/menugarage.h"
#include "economy/money.h"
#include "platform/audio/audio_source.h"
#include "platform/physics/rigidbody.h"
#include "platform/ui/button.h"
#include "platform/ui/ui_components.h"
#include "support/game_world.h"
#include "vehicle/car_live.h"
#include "vehicle/evacuation.h"

namespace {

using game::car_live;
using game::menugarage;
using game::money;

class GameSceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(scene.start());
        frames(3);
        garage = world().find("Garage")->get_component<menugarage>();
        car = world().find("car01")->get_component<car_live>();
    }
    engine::World& world() { return scene.world(); }
    void frames(int n) { scene.frames(n); }
    void press(const char* name) {
        ASSERT_EQ(engine::press_control(world(), name), "") << name;
        frames(1);
    }
    // Inactive objects too, by their path from the scene's roots.
    engine::GameObject& at(const std::string& path) {
        if (engine::GameObject* object = scene.at(path)) return *object;
        throw std::runtime_error("no object " + path);
    }
    bool shown(const std::string& path) { return at(path).active_in_hierarchy(); }

    testing_support::GameScene scene;
    menugarage* garage = nullptr;
    car_live* car = nullptr;
};

TEST_F(GameSceneTest, GameOverHidesTheScreensWhereverItComes) {
    // In the garage first, then after DRIVE: the garage screen's own update
    // shows a screen every frame, and game over must still win.
    for (const bool in_garage : {true, false}) {
        SCOPED_TRACE(in_garage ? "in the garage" : "driving");
        if (!in_garage) {
            car->button_restart();
            frames(1);
            press("button_back");
        }
        ASSERT_EQ(garage->garage, in_garage);
        car_live::health = -10.0f;  // healing from -1 stays at or below 0 for a while
        frames(2);
        EXPECT_FALSE(shown("Canvas/game"));
        EXPECT_FALSE(shown("Canvas/garage"));
        EXPECT_TRUE(shown("Canvas/gameover"));
        EXPECT_EQ(engine::press_control(world(), "button_garage_enter"),
                  "no active control named \"button_garage_enter\"")
            << "no dead game controls under the game-over screen";
        // Life heals back above 0; only the restart gives the screens back.
        ASSERT_TRUE(scene.run_until([] { return car_live::health > 0.0f; }, 2.0));
        ASSERT_GT(car_live::health, 0.0f);
        frames(2);
        EXPECT_FALSE(shown("Canvas/game"));
        EXPECT_FALSE(shown("Canvas/garage"));
        EXPECT_TRUE(shown("Canvas/gameover"));
    }
}

TEST_F(GameSceneTest, RepairWithNoMoneyEndsEachFrameAtZero) {
    press("button_back");
    money::money1 = 0.0f;
    car_live::health = 50.0f;
    car->remont = true;
    for (int i = 0; i < 30; ++i) {
        frames(1);
        ASSERT_EQ(money::money1, 0.0f) << "frame " << i;
    }
    EXPECT_GT(car_live::health, 50.0f);
    EXPECT_EQ(at("Canvas/game/panel_up/money_menu_text").get_component<engine::UIText>()->text,
              "x 0");
}

TEST_F(GameSceneTest, TurnControlsSwitchBetweenBothGarageViews) {
    ASSERT_TRUE(garage->turn_target_camera_garage);
    press("Button_turn_cam_right");
    EXPECT_FALSE(garage->turn_target_camera_garage);
    EXPECT_FALSE(shown("Canvas/garage/Button_turn_cam_right"));
    press("Button_turn_cam_left");
    EXPECT_TRUE(garage->turn_target_camera_garage);
    EXPECT_TRUE(shown("Canvas/garage/Button_turn_cam_right"));
}

TEST_F(GameSceneTest, ExchangePanelClosesWithoutMoneyAndStaysClosed) {
    money::money1 = 10.0f;
    press("button_exchange_open");
    ASSERT_TRUE(shown("Canvas/garage/panel_exchange"));
    press("button_addcoins_no");  // the panel's CLOSE
    EXPECT_FALSE(garage->exchange);
    EXPECT_FALSE(shown("Canvas/garage/panel_exchange"));

    press("button_back");
    press("button_garage_enter");
    frames(5);
    EXPECT_FALSE(shown("Canvas/garage/panel_exchange"));
}

// Every frame after a screen change, the camera stays beside what it now
// follows: above it, upright, never flying across the city to reach it.
TEST_F(GameSceneTest, CameraHandsOverBetweenGarageAndDriveWithoutFlying) {
    const engine::Transform& camera = world().find("Main Camera")->transform();
    auto follow = [&](const char* what, const engine::Transform& target) {
        SCOPED_TRACE(what);
        for (int frame = 0; frame < 150; ++frame) {
            frames(1);
            const glm::vec3 eye = camera.position();
            const glm::vec3 aim = target.position();
            ASSERT_GT(eye.y, aim.y + 0.4f) << "frame " << frame;
            ASSERT_LT(glm::length(glm::vec2(eye.x - aim.x, eye.z - aim.z)), 9.5f)
                << "frame " << frame;
            ASSERT_GT((camera.rotation() * glm::vec3(0, 1, 0)).y, 0.0f) << "frame " << frame;
        }
    };
    press("button_back");
    follow("after DRIVE", world().find("car01")->transform());
    press("button_garage_enter");
    follow("after GARAGE", at("Showroom/pivot").transform());
}

TEST_F(GameSceneTest, GarageClicksAreHeardAtFullVolumeInTheShowroom) {
    press("Button_turn_cam_right");
    const auto* click = world().find("Garage")->get_component<engine::AudioSource>();
    ASSERT_NE(click, nullptr);
    EXPECT_TRUE(click->is_playing());
    EXPECT_FLOAT_EQ(click->gain_from(world().find("Main Camera")->transform().position()),
                    click->volume);
}

// The city's edge holds a car driven at it; a car that falls below the
// ground anyway comes back to the road at rest.
TEST_F(GameSceneTest, TheCarStaysInTheWorld) {
    press("button_back");
    engine::GameObject& car01 = *world().find("car01");
    auto* body = car01.get_component<engine::Rigidbody>();
    ASSERT_NE(body, nullptr);
    const glm::vec3 start = car01.transform().position();  // on the street through the centre

    // East along that street, past its end at x = 486, at the wall 24 m on.
    car01.transform().set_position({470.0f, start.y + 0.5f, start.z});
    car01.transform().set_euler({0.0f, 90.0f, 0.0f});
    frames(1);
    body->set_velocity({30.0f, 0.0f, 0.0f});
    for (int i = 0; i < 180; ++i) frames(1);
    EXPECT_LT(car01.transform().position().x, 510.0f);
    EXPECT_GT(car01.transform().position().y, -1.0f);

    car01.transform().set_position({start.x, -30.0f, start.z});
    frames(2);
    EXPECT_LT(glm::length(car01.transform().position() - game::evacuation::kEvacuationPoint), 1.0f);
    EXPECT_LT(glm::length(body->velocity()), 1.0f);
}

}  // namespace
