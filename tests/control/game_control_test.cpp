// The control hub: lockout, relay, far-distance watcher and the car's body
// elements, on a small car with the five elements and the open control.
#include "control/game_control.h"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>
#include <sstream>
#include <stdexcept>
#include <string>
#include <tuple>

#include "platform/core/shared_values.h"
#include "platform/core/transform.h"
#include "platform/scene_io/scene_loader.h"
#include "platform/ui/button.h"
#include "support/test_world.h"

namespace {

using engine::GameObject;
using game::GameControl;

// Timings below are whole steps of 0.02 s, which is why many waits run 0.05 s past the moment they
// test.
constexpr float kDt = 1.0f / 50.0f;

// Degrees between two rotations.
float angle_between(const glm::quat& a, const glm::quat& b) {
    // A quaternion and its negative are the same rotation, hence the absolute value. The cap at 1
    // keeps rounding from pushing acos out of its domain, where it would return NaN.
    const float c = std::min(std::abs(glm::dot(a, b)), 1.0f);
    // The dot product gives the cosine of half the angle: 0.7071 means 45 degrees, so the
    // rotations are 90 apart.
    return glm::degrees(2.0f * std::acos(c));
}

// Each test calls build() first, since hub and open_control are empty before it.
class GameControlTest : public ::testing::Test {
protected:
    // Shared values outlive a world, as the relay test shows, so they are reset to keep one test's
    // driving state out of the next.
    void SetUp() override { engine::SharedValues::reset_all(); }

    // The car stands at the origin, so camera_x is also its distance from the camera. The default
    // of 5 keeps the far watcher quiet.
    GameControl& build(float camera_x = 5.0f) {
        std::ostringstream scene;
        scene << R"({"objects": [
          {"name": "car01", "children": [
            {"name": "car_baggage", "euler": [-90, 0, 0]},
            {"name": "car_bonnet", "euler": [-90, 0, 0]},
            {"name": "car_FR_door", "euler": [-90, 0, 0]},
            {"name": "car_BR_door", "euler": [-90, 0, 0]},
            {"name": "car_BL_door", "euler": [-90, 0, 0]}]},
          {"name": "Main Camera", "position": [)"
              << camera_x << R"(, 0, 0]},
          {"name": "sounds", "children": [
            {"name": "open", "components": {"AudioSource": {"play_on_awake": false, "clip": "door_open"}}},
            {"name": "close", "components": {"AudioSource": {"play_on_awake": false, "clip": "door_close"}}}]},
          {"name": "Canvas", "components": {"Canvas": {}}, "children": [
            {"name": "button_open_carElements", "components": {"UIRect": {}, "UIImage": {},
              "Button": {"target": "Hub", "component": "GameControl", "operation": "Open_Car_Elements"}}},
            {"name": "accel", "components": {"UIRect": {}, "UIImage": {},
              "Button": {"target": "Hub", "component": "GameControl",
                         "operation": "VehicleAccelForward", "argument": 0.75,
                         "also": [{"target": "Hub", "component": "GameControl",
                                   "operation": "VehicleHandBrake", "argument": true}]}}}]},
          {"name": "Hub", "components": {"GameControl": {
            "main_game_car": "car01", "main_game_camera": "Main Camera",
            "button_open_carElements": "Canvas/button_open_carElements",
            "car_baggage": "car01/car_baggage", "car_bonnet": "car01/car_bonnet",
            "car_FR_door": "car01/car_FR_door", "car_BR_door": "car01/car_BR_door",
            "car_BL_door": "car01/car_BL_door",
            "openDoor": "sounds/open", "closeDoor": "sounds/close"}}}]})";
        // Throws because GoogleTest's ASSERT macros need a function returning void, and this one
        // returns the hub.
        if (t.build(scene.str()).empty()) throw std::runtime_error("the hub scene was refused");
        t.frames(1, kDt);
        hub = GameControl::manager.get();
        // Kept as a handle while the control is visible, because World::find does not return
        // hidden objects and the tests ask about it while it is hidden.
        open_control = t.world().find("button_open_carElements")->handle();
        return *hub;
    }

    glm::quat rotation(const char* name) {
        return t.world().find(name)->transform().local_rotation();
    }
    // How many degrees the element is from the given Euler pose, both relative to its parent.
    float from_pose(const char* name, const glm::vec3& pose) {
        return angle_between(rotation(name), engine::quat_from_euler(pose));
    }
    bool control_shown() { return open_control->active_self(); }
    bool playing(const char* name) {
        return t.world().find(name)->get_component<engine::AudioSource>()->is_playing();
    }

    testing_support::TestWorld t;
    GameControl* hub = nullptr;
    engine::Handle<GameObject> open_control;
};

const glm::vec3 kClosed = GameControl::kClosedPose;
// Selector 0 means no element and has no pose, so element n is found at index n - 1.
const glm::vec3 kBonnetOpen = GameControl::kOpenPoses[GameControl::kBonnet - 1];
const glm::vec3 kBLOpen = GameControl::kOpenPoses[GameControl::kBLDoor - 1];
const glm::vec3 kFROpen = GameControl::kOpenPoses[GameControl::kFRDoor - 1];

TEST_F(GameControlTest, RegistersAtCreationAndClearsTheSelectorBeforeTheFirstFrame) {
    GameControl& h = build();
    EXPECT_EQ(GameControl::manager.get(), &h);
    EXPECT_EQ(h.opencar_trigger_control, 0);
    EXPECT_EQ(h.controlMode, game::ControlMode::simple);
    // The numbers are pinned because scene data stores the mode as a number; the relay test loads
    // 2 and expects touch.
    EXPECT_EQ(static_cast<int>(game::ControlMode::simple), 1);
    EXPECT_EQ(static_cast<int>(game::ControlMode::touch), 2);
}

TEST_F(GameControlTest, LockoutRefusesEnterAndLeaveForThreeSeconds) {
    GameControl& h = build();
    // Leaving while not in the car still starts the lockout.
    h.GetOutVehicle();
    EXPECT_FALSE(GameControl::driving);
    EXPECT_FLOAT_EQ(h.drivingTimer, 3.0f);
    h.GetInVehicle();
    EXPECT_FALSE(GameControl::driving) << "refused inside the lockout";
    // The countdown snaps to zero instead of stepping past it, so an exact comparison holds after
    // 150 float subtractions.
    t.run_for(3.0, kDt);
    EXPECT_EQ(h.drivingTimer, 0.0f) << "lands exactly on 0";
    h.GetInVehicle();
    EXPECT_TRUE(GameControl::driving);
    t.run_for(1.0, kDt);
    // Both calls come 1 s into the lockout that entering started. They are refused and must not
    // restart it, so about 2 s remain rather than 3.
    h.GetInVehicle();  // twice within 3 s
    h.GetOutVehicle();
    EXPECT_TRUE(GameControl::driving);
    EXPECT_NEAR(h.drivingTimer, 2.0f, 0.03f);
    t.run_for(2.05, kDt);
    h.GetOutVehicle();
    EXPECT_FALSE(GameControl::driving);
}

TEST_F(GameControlTest, LockoutCountdownSnapsWithinOneDelta) {
    struct Case {
        float timer, dt, expected;
    };
    // The timer moves towards zero from either side and lands on it once it is within one delta.
    // So 0.05 by 0.1 gives 0 and not -0.05, while -0.3 by 0.1 gives -0.2.
    const Case cases[] = {{0.05f, 0.1f, 0.0f},
                          {0.1f, 0.1f, 0.0f},
                          {0.3f, 0.1f, 0.2f},
                          {-0.3f, 0.1f, -0.2f},
                          {-0.05f, 0.1f, 0.0f}};
    GameControl& h = build();
    for (const Case& c : cases) {
        h.drivingTimer = c.timer;
        t.frames(1, c.dt);
        EXPECT_NEAR(h.drivingTimer, c.expected, 1e-6f) << c.timer << " by " << c.dt;
    }
}

TEST_F(GameControlTest, BonnetOpensInSevenTenthsAndItsFlagTurnsAfterTwoSeconds) {
    GameControl& h = build();
    // The selector picks the element and openclose the direction: true opens it, false closes it.
    h.opencar_trigger_control = GameControl::kBonnet;
    h.openclose = true;
    // Pressed through the on-screen control, so the button's binding in the scene is exercised
    // too; later calls go straight to the hub.
    ASSERT_EQ(engine::press_control(t.world(), "button_open_carElements"), "");
    EXPECT_TRUE(playing("open"));
    EXPECT_FALSE(playing("close"));
    t.run_for(0.5, kDt);
    // Half a second at 100 degrees a second is 50. The tolerance of 3 allows for one frame more or
    // less, which is 2 degrees.
    EXPECT_NEAR(from_pose("car_bonnet", kClosed), 50.0f, 3.0f) << "100 degrees a second";
    EXPECT_FALSE(control_shown());
    t.run_for(0.25, kDt);
    EXPECT_LT(from_pose("car_bonnet", kBonnetOpen), 0.1f);
    // The pose is reached after about 0.7 s, but the movement lasts 2 s, and the flag and the
    // control wait for its end.
    EXPECT_FALSE(h.bonnetOpen) << "only at the end of the 2 s";
    // Brings the total to 0.5 + 0.25 + 1.3 = 2.05 s, just past the end of the movement.
    t.run_for(1.3, kDt);
    EXPECT_TRUE(h.bonnetOpen);
    EXPECT_TRUE(control_shown());
    EXPECT_EQ(h.current_trigger, GameControl::kBonnet);

    // Closing is faster: 250 degrees a second.
    h.openclose = false;
    h.Open_Car_Elements();
    EXPECT_TRUE(playing("close"));
    // Ten frames are 0.2 s, and at 250 degrees a second that is 50 degrees back from the open
    // pose.
    t.frames(10, kDt);
    EXPECT_NEAR(from_pose("car_bonnet", kBonnetOpen), 50.0f, 0.1f);
    t.run_for(1.85, kDt);
    EXPECT_LT(from_pose("car_bonnet", kClosed), 0.1f);
    EXPECT_FALSE(h.bonnetOpen);
}

TEST_F(GameControlTest, SelectorZeroTurnsNothingButInvertsThePreviousElementsFlag) {
    GameControl& h = build();
    // With selector 0 and no earlier element, the movement runs its 2 s and leaves all five flags
    // false.
    h.Open_Car_Elements();  // no previous element: no flag
    t.run_for(2.05, kDt);
    EXPECT_FALSE(h.baggageOpen || h.bonnetOpen || h.FRDoorOpen || h.BRDoorOpen || h.BLDoorOpen);

    h.opencar_trigger_control = GameControl::kBLDoor;
    h.Open_Car_Elements();
    t.run_for(2.05, kDt);
    ASSERT_TRUE(h.BLDoorOpen);
    // Selector 0 still starts a full movement. At its end the flag of the last element used is
    // flipped, so the door stays in its open pose while its flag says closed.
    h.opencar_trigger_control = 0;
    h.Open_Car_Elements();
    t.run_for(1.0, kDt);
    EXPECT_FALSE(control_shown()) << "hidden for the whole movement";
    t.run_for(1.05, kDt);
    EXPECT_LT(from_pose("car_BL_door", kBLOpen), 0.01f) << "nothing turned";
    EXPECT_FALSE(h.BLDoorOpen) << "the previous element's flag, inverted";
}

TEST_F(GameControlTest, SelectorChangedMidMovementDrivesTheNewElementOnly) {
    GameControl& h = build();
    h.opencar_trigger_control = GameControl::kFRDoor;
    h.Open_Car_Elements();
    t.run_for(0.3, kDt);
    // The turning follows the selector frame by frame. The front right door has covered 0.3 s at
    // 100 degrees a second, about 30 degrees, and the back left door takes over for the rest of
    // the 2 s.
    h.opencar_trigger_control = GameControl::kBLDoor;
    t.run_for(1.75, kDt);
    EXPECT_NEAR(from_pose("car_FR_door", kClosed), 30.0f, 3.0f) << "stays where it stopped";
    EXPECT_LT(from_pose("car_BL_door", kBLOpen), 0.1f);
    EXPECT_LT(from_pose("car_FR_door", kFROpen), 36.0f);
    // The flag is set at the end for the element then selected, so the door left part-way keeps
    // its flag false.
    EXPECT_FALSE(h.FRDoorOpen);
    EXPECT_TRUE(h.BLDoorOpen);
}

TEST_F(GameControlTest, GettingInClosesEveryOpenElementAtEightyDegreesASecond) {
    GameControl& h = build();
    // Each movement runs to its end before the next begins, since the flag turns only then and
    // closing all goes by the flags.
    for (int element : {GameControl::kBonnet, GameControl::kBLDoor}) {
        h.opencar_trigger_control = element;
        h.Open_Car_Elements();
        t.run_for(2.05, kDt);
    }
    ASSERT_TRUE(h.bonnetOpen && h.BLDoorOpen);
    // A door left part-open with its flag false is not touched.
    engine::Transform& fr = t.world().find("car_FR_door")->transform();
    // Set by hand, so the pose and the flag disagree: the door stands 20 degrees open while
    // FRDoorOpen is false.
    fr.set_local_euler({-90, -20, 0});
    // Getting in starts the closing of all flagged elements, which takes 3 s and hides the open
    // control meanwhile.
    h.GetInVehicle();
    t.run_for(0.5, kDt);
    // Half a second at 80 degrees a second is 40 degrees away from the open pose.
    EXPECT_NEAR(from_pose("car_bonnet", kBonnetOpen), 40.0f, 3.0f);
    EXPECT_NEAR(from_pose("car_BL_door", kBLOpen), 40.0f, 3.0f);
    // The total is now 2.9 s, still inside the 3 s; the 0.15 s further down carries it past the
    // end.
    t.run_for(2.4, kDt);
    EXPECT_FALSE(control_shown()) << "hidden for the whole 3 s";
    EXPECT_LT(from_pose("car_bonnet", kClosed), 0.1f);
    EXPECT_LT(from_pose("car_BL_door", kClosed), 0.1f);
    t.run_for(0.15, kDt);
    EXPECT_TRUE(control_shown());
    EXPECT_FALSE(h.close_all_elements);
    EXPECT_FALSE(h.bonnetOpen || h.BLDoorOpen);
    EXPECT_NEAR(from_pose("car_FR_door", {-90, -20, 0}), 0.0f, 0.1f);
}

TEST_F(GameControlTest, ClosingAllWithNothingOpenStillHidesTheControl) {
    GameControl& h = build();
    // Starts the closing directly with the 2 s that the far watcher uses, in place of the 3 s for
    // getting in. The control must be hidden at 1.9 s and back at 2.05 s.
    h.close_all_elements_timer = 2.0f;
    h.close_all_elements = true;
    t.run_for(1.9, kDt);
    EXPECT_FALSE(control_shown());
    EXPECT_LT(from_pose("car_baggage", kClosed), 0.1f);
    t.run_for(0.15, kDt);
    EXPECT_TRUE(control_shown());
}

TEST_F(GameControlTest, FarWatcherClosesAllOnlyWhenStrictlyFartherThanSeventy) {
    GameControl& h = build(70.0f);
    // Runs past the first check at 8 s, with the camera at exactly the limit.
    t.run_for(8.1, kDt);
    EXPECT_FALSE(h.close_all_elements) << "exactly 70 is not far";
    // Just over the limit, but the next check is due at about 16 s. The elapsed time is 15.9 s
    // after the next wait and 16.1 s after the one following it.
    t.world().find("Main Camera")->transform().set_position({70.01f, 0.0f, 0.0f});
    t.run_for(7.8, kDt);
    EXPECT_FALSE(h.close_all_elements) << "checked every 8 s";
    t.run_for(0.2, kDt);
    EXPECT_TRUE(h.close_all_elements);
    // The countdown from 2 s may already have run for a few frames since the check, hence the wide
    // tolerance.
    EXPECT_NEAR(h.close_all_elements_timer, 2.0f, 0.2f);
}

TEST_F(GameControlTest, ControlsPassTheirAmountsAndRelayOutlivesTheHub) {
    build();
    // One press makes two calls: the button's own with 0.75, then the one listed under also with
    // true.
    ASSERT_EQ(engine::press_control(t.world(), "accel"), "");
    EXPECT_EQ(GameControl::accelFwd, 0.75f);
    EXPECT_TRUE(GameControl::brake);
    hub->Jumping();
    // The second call shows that Jumping sets the flag and does not toggle it.
    hub->Jumping();
    EXPECT_TRUE(GameControl::jump);
    // A new game scene: a new hub takes the slot, the relay keeps its values.
    testing_support::TestWorld next;
    // The first world is still alive here, so the newer hub has to replace a registered one, not
    // fill an empty slot.
    next.build(
        R"({"objects": [{"name": "Hub2", "components": {"GameControl": {"controlMode": 2}}}]})");
    next.frames(1, kDt);
    ASSERT_NE(GameControl::manager.get(), nullptr);
    EXPECT_EQ(GameControl::manager->game_object().name(), "Hub2");
    EXPECT_EQ(GameControl::manager->controlMode, game::ControlMode::touch);
    EXPECT_EQ(GameControl::accelFwd, 0.75f);
    EXPECT_TRUE(GameControl::brake);
    EXPECT_TRUE(GameControl::jump);
}

TEST(GameControlBindingTest, AControlsAmountMustFitItsOperation) {
    struct Case {
        const char* operation;
        const char* argument;  // JSON, or empty for none
        const char* refusal;   // empty when accepted
    };
    // A float operation takes whole numbers such as -1, but a bool operation refuses 1. 1e39 is
    // valid JSON yet beyond the largest float, about 3.4e38, so it is refused while the value is
    // read.
    const Case cases[] = {
        {"VehicleSteer", "-1", ""},
        {"VehicleShift", "false", ""},
        {"Jumping", "", ""},
        {"VehicleSteer", "", "takes a float argument"},
        {"VehicleSteer", "true", "takes a float argument"},
        {"VehicleHandBrake", "1", "takes a bool argument"},
        {"Jumping", "1", "takes no argument"},
        {"VehicleSteer", "\"left\"", "expected a number that fits a float, true or false"},
        {"VehicleSteer", "1e39", "expected a number that fits a float, true or false"},
    };
    testing_support::TestWorld t;
    for (const Case& c : cases) {
        std::string button =
            std::string(R"("target": "Hub", "component": "GameControl", "operation": ")") +
            c.operation + "\"";
        // An empty argument leaves the key out altogether, which is how a call without an amount
        // is written.
        if (*c.argument) button += std::string(R"(, "argument": )") + c.argument;
        // Each case is tried as the button's own call and again under also. There the main call is
        // a valid Jumping, so a refusal can come only from the nested entry.
        for (const bool in_also : {false, true}) {
            const std::string call =
                in_also
                    ? R"("target": "Hub", "component": "GameControl", "operation": "Jumping", "also": [{)" +
                          button + "}]"
                    : button;
            const std::string scene =
                R"({"objects": [{"name": "Hub", "components": {"GameControl": {}}},
              {"name": "b", "components": {"Button": {)" +
                call + "}}}]}";
            // Only the check runs here, so a refused scene comes back as an error text to compare
            // and no world is built from it.
            const auto checked = engine::SceneLoader::check_text(t.registry(), scene, "scene.json",
                                                                 &t.world().assets());
            const bool ok = checked.document.has_value();
            const std::string& error = checked.error;
            if (*c.refusal) {
                EXPECT_FALSE(ok) << c.operation << " " << c.argument;
                EXPECT_NE(error.find(c.refusal), std::string::npos) << error;
            } else {
                EXPECT_TRUE(ok) << c.operation << " " << c.argument << ": " << error;
            }
        }
    }
}

}  // namespace

namespace {

// The views run 0, 1, ..., N, 0 on the population controller's vehicle camera.
TEST(GameControlCameraSwitchTest, CyclesTheVehicleCamerasViews) {
    // N views give N + 1 positions, because 0 comes before them. The expected view is presses
    // modulo N + 1: 4 presses on 3 views give 0, 3 presses on 1 view give 1, and with no views it
    // stays at 0.
    for (const auto& [views, presses, expected] :
         {std::tuple{0, 1, 0}, std::tuple{3, 3, 3}, std::tuple{3, 4, 0}, std::tuple{1, 3, 1}}) {
        std::string list;
        // Writes the view names as JSON strings, with a comma before all but the first; 0 views
        // leave an empty list.
        for (int i = 0; i < views; ++i)
            list += std::string(i ? ", " : "") + "\"v" + std::to_string(i) + "\"";
        testing_support::TestWorld t;
        t.build(R"({"objects": [
          {"name": "vehicle_camera", "components": {"VehicleCamera": {"switch_views": [)" +
                list + R"(]}}},
          {"name": "Population", "components": {"AIContoller": {"vehicleCamera": "vehicle_camera"}}},
          {"name": "Hub", "components": {"GameControl": {}}}]})");
        t.frames(1, kDt);
        GameControl* hub = GameControl::manager.get();
        ASSERT_NE(hub, nullptr);
        ASSERT_TRUE(hub->vehicleCamera) << "taken from AIContoller.manager before the first frame";
        // Each case has a newly built world, so the count starts from view 0.
        for (int i = 0; i < presses; ++i) hub->CameraSwitch();
        EXPECT_EQ(hub->vehicleCamera->current_view, expected) << views << " views, " << presses;
    }
}

}  // namespace
