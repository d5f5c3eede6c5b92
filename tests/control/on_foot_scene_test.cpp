// Taking a stopped traffic car in the real game scene: on foot beside it,
// GET IN puts it in player status; the player car's kind of sticks, pushed
// as a finger would, feed the hub's relay in touch mode and the dashboard
// shows the taken car; VIEW cycles the vehicle camera; getting out leaves it
// parked.
#include <gtest/gtest.h>

#include <algorithm>
#include <glm/geometric.hpp>
#include <stdexcept>
#include <string>

#include "control/camera_views.h"
#include "control/game_control.h"
#include "control/player_on_foot.h"
#include "platform/core/transform.h"
#include "platform/input/input.h"
#include "platform/render/camera.h"
#include "platform/traffic/traffic_driver.h"
#include "platform/traffic/traffic_system.h"
#include "platform/traffic/vehicle_camera.h"
#include "platform/ui/button.h"
#include "platform/ui/ui_components.h"
#include "platform/ui/ui_layout.h"
#include "support/game_world.h"
#include "vehicle/car_live.h"

namespace {

using game::GameControl;
using game::PlayerOnFoot;

constexpr float kDt = 1.0f / 50.0f;

class OnFootSceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        scene.config.settings.ads_fill_rate = 0.0f;  // no start-up ad over the controls
        ASSERT_TRUE(scene.start());
        frames(1);
        ASSERT_EQ(engine::press_control(world(), "button_back"), "");
        frames(10);
    }

    engine::World& world() { return scene.world(); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            scene.input().begin_frame();
            scene.frames(1, kDt);
        }
    }
    void seconds(float s) { frames(static_cast<int>(s / kDt + 0.5f)); }

    glm::vec2 centre_of(const std::string& name) {
        for (const engine::UiElement& element : engine::layout_ui(world())) {
            if (element.object->name() == name) return element.rect.center();
        }
        ADD_FAILURE() << name << " is not on the screen";
        return {};
    }
    // A finger kept on the control for `s` seconds, `push` pixels off its
    // centre (a stick's deflection), then lifted.
    void hold(const std::string& name, float s, const std::function<void()>& while_held = {},
              glm::vec2 push = {0.0f, 0.0f}) {
        const glm::vec2 at = centre_of(name);
        scene.input().begin_frame();
        scene.input().pointer_down(3, at);
        scene.frames(1, kDt);
        scene.input().begin_frame();
        scene.input().pointer_move(3, at + push);
        scene.frames(1, kDt);
        seconds(s);
        if (while_held) while_held();
        scene.input().begin_frame();
        scene.input().pointer_up(3, at + push);
        scene.frames(1, kDt);
        frames(1);
    }

    testing_support::GameScene scene;
};

TEST_F(OnFootSceneTest, TakeDriveInTouchModeCycleViewsAndLeaveItParked) {
    PlayerOnFoot* on_foot = world().find("GameControl")->get_component<PlayerOnFoot>();
    GameControl* hub = GameControl::manager.get();
    ASSERT_TRUE(on_foot && hub);
    ASSERT_TRUE(hub->vehicleCamera);
    const testing_support::LogCapture log;
    ASSERT_EQ(engine::press_control(world(), "GetOutVehicle"), "");
    ASSERT_TRUE(on_foot->on_foot);
    seconds(3.1f);  // the lockout

    // A traffic car standing to the right of the player's car, the walker beside it.
    const engine::Transform& own = world().find("car01")->transform();
    const glm::vec3 right = own.right();
    engine::GameObject* made =
        world().instantiate("traffic_car", own.position() + right * 8.0f, own.rotation());
    ASSERT_NE(made, nullptr);
    engine::TrafficDriver* driver = made->get_component<engine::TrafficDriver>();
    driver->parked = true;
    world().find("player")->transform().set_position(own.position() + right * 5.6f);
    seconds(1.0f);
    ASSERT_FALSE(on_foot->near_car()) << "away from the player's own car";

    ASSERT_EQ(engine::press_control(world(), "GetInVehicle"), "");
    EXPECT_EQ(engine::traffic(world()).player_vehicle(), driver);
    EXPECT_EQ(hub->controlMode, game::ControlMode::touch);
    EXPECT_FALSE(driver->parked);
    EXPECT_FALSE(world().find("player")) << "the walker is in the car";
    frames(1);
    EXPECT_TRUE(hub->vehicleCamera->get_component<engine::Camera>()->enabled());
    const auto get_in_draws = [&] {
        return std::count_if(log.lines().begin(), log.lines().end(), [](const std::string& line) {
            return line.starts_with("ADS Random get in car");
        });
    };
    EXPECT_EQ(get_in_draws(), 1) << "getting into a traffic car asks for the get-in ad";

    // The player car's sticks and dashboard, not a second kind of controls.
    const auto at = [&](const char* path) -> engine::GameObject& {
        for (engine::GameObject* o : world().objects_in_hierarchy_order()) {
            if (o->path() == path) return *o;
        }
        throw std::runtime_error(std::string("no object ") + path);
    };
    const auto shown = [&](const char* path) { return at(path).active_in_hierarchy(); };
    EXPECT_TRUE(shown("Canvas/game/traffic_controls/pedals"));
    EXPECT_TRUE(shown("Canvas/game/traffic_controls/steer"));
    EXPECT_TRUE(shown("Canvas/game/dashboard"));
    const auto speed_shown = [&] {
        return std::stoi(
            at("Canvas/game/dashboard/speed_text").get_component<engine::UIText>()->text);
    };

    // Driving on the relay: the pedal stick pushed up passes 1 forward, let
    // go 0; the dashboard reads the taken car's speed.
    const glm::vec3 start = made->transform().position();
    hold("pedals", 2.5f,
         [&] {
             EXPECT_EQ(GameControl::accelFwd, 1.0f);
             EXPECT_EQ(GameControl::accelBack, 0.0f);
             EXPECT_GT(speed_shown(), 15);
         },
         {0.0f, -200.0f});
    EXPECT_EQ(GameControl::accelFwd, 0.0f);
    EXPECT_GT(glm::distance(made->transform().position(), start), 3.0f) << "it drove";
    hold("steer", 0.2f, [&] { EXPECT_EQ(GameControl::steerAmount, -1.0f); }, {-200.0f, 0.0f});
    EXPECT_EQ(GameControl::steerAmount, 0.0f);

    // Two switch views: 0, 1, 2, 0.
    ASSERT_EQ(hub->vehicleCamera->view_count(), 2);
    for (int expected : {1, 2, 0}) {
        ASSERT_EQ(engine::press_control(world(), "CameraSwitch"), "");
        EXPECT_EQ(hub->vehicleCamera->current_view, expected);
    }

    // Stop, get out: the car stays where it was left.
    hold("handbrake", 3.0f, [&] { EXPECT_TRUE(GameControl::brake); });
    EXPECT_FALSE(GameControl::brake);
    hold("pedals", 0.1f,
         [&] {
             EXPECT_EQ(GameControl::accelBack, -1.0f);
             EXPECT_EQ(GameControl::accelFwd, 0.0f);
         },
         {0.0f, 200.0f});
    seconds(2.0f);
    ASSERT_EQ(engine::press_control(world(), "GetOutVehicle"), "");
    EXPECT_TRUE(on_foot->on_foot);
    EXPECT_TRUE(driver->parked);
    EXPECT_EQ(engine::traffic(world()).player_vehicle(), nullptr);
    EXPECT_EQ(hub->controlMode, game::ControlMode::simple);
    ASSERT_NE(world().find("player"), nullptr);
    const glm::vec3 left_at = made->transform().position();
    EXPECT_FALSE(shown("Canvas/game/dashboard")) << "on foot";
    seconds(3.0f);
    EXPECT_LT(glm::distance(made->transform().position(), left_at), 0.3f) << "parked";
}

TEST_F(OnFootSceneTest, CarOnlyControlsHideOnFootAndRestartOrReloadSeatTheDriver) {
    ASSERT_EQ(engine::press_control(world(), "GetOutVehicle"), "");
    frames(1);
    // No garage, tow or view change while walking; the pause stays.
    for (const char* name : {"button_garage_enter", "button_evac", "button_change_view",
                             "mobile_controls", "GetOutVehicle"}) {
        EXPECT_EQ(world().find(name), nullptr) << name;
    }
    EXPECT_NE(world().find("button_pause"), nullptr);
    EXPECT_EQ(engine::press_control(world(), "GetInVehicle"), "") << "shown, locked out";
    EXPECT_NE(world().find("player"), nullptr) << "the press inside the lockout did nothing";

    // Game over on foot: the restart puts the player back at the wheel.
    game::car_live::health = -1.0f;
    frames(2);
    ASSERT_EQ(engine::press_control(world(), "button_restart"), "");
    frames(2);
    auto in_the_car = [this](const char* when) {
        PlayerOnFoot* on_foot = world().find("GameControl")->get_component<PlayerOnFoot>();
        EXPECT_FALSE(on_foot->on_foot) << when;
        EXPECT_EQ(world().find("player"), nullptr) << when;
        EXPECT_NE(world().find("mobile_controls"), nullptr) << when;
        const auto* cameras = world().find("Main Camera")->get_component<game::CamManager>();
        EXPECT_EQ(cameras->target.get(), world().find("car01")) << when;
    };
    in_the_car("after the restart");

    // Out again, then R reloads the scene: it starts with the player in the car.
    seconds(3.1f);
    ASSERT_EQ(engine::press_control(world(), "GetOutVehicle"), "");
    scene.input().begin_frame();
    scene.input().press_key(engine::Key::R);
    scene.frames(1, kDt);
    frames(3);
    // The reloaded scene opens in the garage, as at the start.
    ASSERT_EQ(engine::press_control(world(), "button_back"), "");
    frames(2);
    in_the_car("after the reload");
}

}  // namespace
