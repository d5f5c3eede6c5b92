// A traffic car in player status drives from the control hub's relay, in
// both of the hub's modes; the vehicle camera shows it through its views.
#include <gtest/gtest.h>

#include "control/game_control.h"
#include "platform/input/input.h"
#include "platform/render/camera.h"
#include "platform/traffic/vehicle_camera.h"
#include "traffic/traffic_rig.h"

namespace {

using engine::TrafficDriver;
using engine::VehicleInput;
using game::GameControl;
using traffic_testing::json;
using traffic_testing::kFrame;
using traffic_testing::TrafficRig;

// Tests build their world first and only then hand a car to the traffic system with
// set_player_vehicle. The relay values are static members of GameControl, so they are written by
// class name and not through the hub object.
class PlayerStatusTest : public TrafficRig {
protected:
    // One straight lane "a", 300 m along +z with a limit of 40 km/h, and a hub in the given
    // controlMode: the tests use 2 for touch and 1 for the axes.
    void scene(int mode) {
        build(json::array({
            lane("a", {{0, 0}, {0, 300}}, 40),
            {{"name", "hub"}, {"components", {{"GameControl", {{"controlMode", mode}}}}}},
        }));
    }
    const VehicleInput& input(TrafficDriver& car) {
        return car.get_component<engine::VehicleController>()->input;
    }
};

TEST_F(PlayerStatusTest, TouchModeTakesTheRelayValues) {
    scene(2);
    TrafficDriver& car = this->car("a", 5);
    engine::traffic(world()).set_player_vehicle(&car);
    ASSERT_TRUE(car.player_status());
    struct Case {
        float fwd, back, steer;
        bool brake, shift;
        float throttle;  // what the car gets
    };
    // In the second row forward is 0, so the negative back value becomes the throttle as it
    // stands, -0.4, and full left steer goes with it.
    const Case cases[] = {
        {0.8f, -0.4f, 0.5f, false, false, 0.8f},  // forward wins when both are set
        {0.0f, -0.4f, -1.0f, true, false, -0.4f},
        {0.0f, 0.0f, 0.0f, false, true, 0.0f},
    };
    for (const Case& c : cases) {
        GameControl::accelFwd = c.fwd;
        GameControl::accelBack = c.back;
        GameControl::steerAmount = c.steer;
        GameControl::brake = c.brake;
        GameControl::shift = c.shift;
        w.input().set_axis("Vertical", 1.0f);  // ignored in touch mode
        run(kFrame);
        // The exact comparison asks that the relay's numbers reach the car unscaled and unsmoothed
        // within one frame.
        EXPECT_EQ(input(car).throttle, c.throttle);
        EXPECT_EQ(input(car).steer, c.steer);
        EXPECT_EQ(input(car).handbrake, c.brake);
        EXPECT_EQ(input(car).shift, c.shift);
        // The relay's brake lands on the handbrake above; this input stays 0 even in the second
        // row, where brake is true.
        EXPECT_EQ(input(car).brake, 0.0f);
    }
    // The relay really drives it: steering eases in, then the car turns off its lane.
    GameControl::accelFwd = 1.0f;
    GameControl::accelBack = 0.0f;
    GameControl::steerAmount = 1.0f;
    GameControl::brake = false;
    auto* vehicle = car.get_component<engine::VehicleController>();
    run(kFrame);
    // The last case left the steering at 0, so the wheels start out straight. A jump to the full
    // angle in one frame would make the second reading equal to this one and fail.
    const float first = vehicle->steer_angle();
    run(kFrame);
    EXPECT_GT(vehicle->steer_angle(), first);
    run(4.0f);
    // The lane runs along x = 0, so 3 m of sideways travel can only come from the steering.
    EXPECT_GT(car.transform().position().x, 3.0f) << "turned right off the lane";
}

TEST_F(PlayerStatusTest, SimpleModeReadsTheAxesJumpAndShiftInstead) {
    scene(1);
    TrafficDriver& car = this->car("a", 5);
    engine::traffic(world()).set_player_vehicle(&car);
    // The relay disagrees in sign with the axes set below (-1 against 0.6, 1 against -0.3), so
    // reading the wrong source shows at once.
    GameControl::accelFwd = -1.0f;  // ignored in simple mode
    GameControl::steerAmount = 1.0f;
    w.input().set_axis("Vertical", 0.6f);
    w.input().set_axis("Horizontal", -0.3f);
    w.input().set_button("Jump", true);
    w.input().press_key(engine::Key::Shift);
    run(kFrame);
    EXPECT_FLOAT_EQ(input(car).throttle, 0.6f);
    EXPECT_FLOAT_EQ(input(car).steer, -0.3f);
    EXPECT_TRUE(input(car).handbrake);
    EXPECT_TRUE(input(car).shift);
    // Jump is the handbrake in this mode, so it has to be let go before the drive below; the axes
    // keep their values, and 0.6 of throttle moves the car.
    w.input().set_button("Jump", false);
    w.input().release_key(engine::Key::Shift);
    const float z = car.transform().position().z;
    run(3.0f);
    EXPECT_GT(car.transform().position().z, z + 5.0f);
}

TEST_F(PlayerStatusTest, WithoutAHubNobodyIsAtTheWheel) {
    build(json::array({lane("a", {{0, 0}, {0, 300}}, 40)}));
    TrafficDriver& car = this->car("a", 5);
    engine::traffic(world()).set_player_vehicle(&car);
    w.input().set_axis("Vertical", 1.0f);
    run(2.0f);
    EXPECT_EQ(input(car).throttle, 0.0f);
    // The car was placed 5 m along the lane, so it may creep less than half a metre in two seconds
    // despite the full axis.
    EXPECT_LT(car.transform().position().z, 5.5f);
}

TEST_F(PlayerStatusTest, OneCarAtATimeAndTheOtherGoesBackToItsLane) {
    scene(2);
    TrafficDriver& first = car("a", 5);
    TrafficDriver& second = car("a", 60);
    engine::TrafficSystem& traffic = engine::traffic(world());
    traffic.set_player_vehicle(&first);
    // Nothing clears the first car in between: this call alone has to take the status from it.
    traffic.set_player_vehicle(&second);
    EXPECT_FALSE(first.player_status());
    EXPECT_TRUE(second.player_status());
    EXPECT_EQ(traffic.player_vehicle(), &second);
    run(5.0f);
    // The first car starts 55 m behind the second, which leaves it room to get above 5 m/s (18
    // km/h).
    EXPECT_GT(speed(first), 5.0f) << "the first drives its lane again";
    EXPECT_LT(std::abs(speed(second)), 1.0f) << "the second waits for the relay";
    // The player's car is destroyed without being cleared first, and the system must have let go
    // of it after the next frame.
    world().destroy(second.game_object());
    run(kFrame);
    EXPECT_EQ(traffic.player_vehicle(), nullptr);
}

TEST_F(PlayerStatusTest, VehicleCameraShowsThePlayerCarThroughItsViews) {
    scene(2);
    // This second build adds to the world that scene() made: lane "a" is still looked up below.
    build(json::array({{{"name", "vcam"},
                        {"components",
                         {{"Camera", json::object()},
                          {"VehicleCamera",
                           {{"switch_views", {"views/cockpit", "views/hood", "views/none"}}}}}}}}));
    auto* camera = world().find("vcam")->get_component<engine::VehicleCamera>();
    auto* lens = world().find("vcam")->get_component<engine::Camera>();
    run(kFrame);
    EXPECT_FALSE(lens->enabled()) << "nothing to show";
    // The count covers the listed names only, including "views/none", which the car does not have;
    // the follow view is not in it.
    EXPECT_EQ(camera->view_count(), 3);

    TrafficDriver& car = this->car("a", 5);
    engine::traffic(world()).set_player_vehicle(&car);
    run(1.0f);
    EXPECT_TRUE(lens->enabled());
    const engine::Transform& body = car.transform();
    // No listed view is chosen yet, so this is the follow view. The car faces +z, so a smaller z
    // lies behind it.
    const glm::vec3 eye = camera->transform().position();
    EXPECT_LT(eye.z, body.position().z - 4.0f) << "behind the car";
    EXPECT_GT(eye.y, body.position().y + 1.5f) << "above it";

    // Views count from 1: 1 is the first entry of switch_views, "views/cockpit", and 3 is the
    // last.
    camera->current_view = 1;
    run(kFrame);
    engine::GameObject* cockpit = nullptr;
    for (engine::Transform* child : car.transform().children()) {
        if (child->game_object().name() != "views") continue;
        for (engine::Transform* view : child->children()) {
            if (view->game_object().name() == "cockpit") cockpit = &view->game_object();
        }
    }
    ASSERT_NE(cockpit, nullptr);
    // One frame is enough to be within a millimetre of the view object, so the switch is a cut and
    // not a glide.
    EXPECT_LT(glm::distance(camera->transform().position(), cockpit->transform().position()),
              1e-3f);
    camera->current_view = 3;  // the car has no such view: the follow view shows
    run(0.5f);
    EXPECT_LT(camera->transform().position().z, body.position().z - 4.0f);

    engine::traffic(world()).set_player_vehicle(nullptr);
    run(kFrame);
    EXPECT_FALSE(lens->enabled());
}

}  // namespace
