/*
 * Keeps the state that the player's car controls share: the class-wide input relay, the lockout
 * between getting in and out, and the fields of the hinged body elements. Each frame `update` runs
 * the lockout down and then advances the body elements, while a routine started in `start` asks
 * them to close when the camera is far from the car. PlayerOnFoot drives much of this from
 * outside: it fills the relay for a taken car, picks the selected element and calls the in and out
 * operations after its own checks.
 */
#include "control/game_control.h"

#include <cmath>
#include <glm/geometric.hpp>

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/shared_values.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "population/ai_contoller.h"
#include "shared/value_groups.h"

namespace game {

engine::Handle<GameControl> GameControl::manager;
float GameControl::accelFwd = 0.0f;
float GameControl::accelBack = 0.0f;
float GameControl::steerAmount = 0.0f;
bool GameControl::brake = false;
bool GameControl::shift = false;
// Follows the accepted calls of `GetInVehicle` and `GetOutVehicle`. Seat changes that PlayerOnFoot
// makes by itself, at the start or when a taken car disappears, go through its `seat` and leave
// this flag as it was.
bool GameControl::driving = false;
bool GameControl::jump = false;
const engine::SharedValue relay[] = {
    {GameControl::manager, "GameControl::manager", value_group::kSession},
    {GameControl::accelFwd, "GameControl::accelFwd", value_group::kSession},
    {GameControl::accelBack, "GameControl::accelBack", value_group::kSession},
    {GameControl::steerAmount, "GameControl::steerAmount", value_group::kSession},
    {GameControl::brake, "GameControl::brake", value_group::kSession},
    {GameControl::shift, "GameControl::shift", value_group::kSession},
    {GameControl::driving, "GameControl::driving", value_group::kSession},
    {GameControl::jump, "GameControl::jump", value_group::kSession},
};

// `body_` is built from the other fields, so it must stay declared after them: members are
// initialised in declaration order, whatever the order written here. The element numbers are one
// above their index in the pose table, hence the `- 1`. Each row must keep the object, trigger,
// flag and pose of the same element together.
GameControl::GameControl()
    : body_({{
                {car_baggage, open_baggage_trigger, baggageOpen, kOpenPoses[kBaggage - 1]},
                {car_bonnet, open_bonnet_trigger, bonnetOpen, kOpenPoses[kBonnet - 1]},
                {car_FR_door, open_FR_door_trigger, FRDoorOpen, kOpenPoses[kFRDoor - 1]},
                {car_BR_door, open_BR_door_trigger, BRDoorOpen, kOpenPoses[kBRDoor - 1]},
                {car_BL_door, open_BL_door_trigger, BLDoorOpen, kOpenPoses[kBLDoor - 1]},
            }},
            {button_open_carElements, openDoor, closeDoor, openclose, opencar_trigger_control,
             open_element, open_element_timer, current_trigger, close_all_elements,
             close_all_elements_timer}) {}

void GameControl::describe(engine::ClassBuilder<GameControl>& c) {
    c.field("controlMode", &GameControl::controlMode)
        .field("main_game_car", &GameControl::main_game_car)
        .field("main_game_camera", &GameControl::main_game_camera)
        .field("vehicleCamera", &GameControl::vehicleCamera)
        .field("drivingTimer", &GameControl::drivingTimer)
        .field("button_open_carElements", &GameControl::button_open_carElements)
        .field("car_baggage", &GameControl::car_baggage)
        .field("car_bonnet", &GameControl::car_bonnet)
        .field("car_FR_door", &GameControl::car_FR_door)
        .field("car_BR_door", &GameControl::car_BR_door)
        .field("car_BL_door", &GameControl::car_BL_door)
        .field("openDoor", &GameControl::openDoor)
        .field("closeDoor", &GameControl::closeDoor)
        .field("open_baggage_trigger", &GameControl::open_baggage_trigger)
        .field("open_bonnet_trigger", &GameControl::open_bonnet_trigger)
        .field("open_FR_door_trigger", &GameControl::open_FR_door_trigger)
        .field("open_BR_door_trigger", &GameControl::open_BR_door_trigger)
        .field("open_BL_door_trigger", &GameControl::open_BL_door_trigger)
        .field("openclose", &GameControl::openclose)
        .field("opencar_trigger_control", &GameControl::opencar_trigger_control)
        .field("open_element", &GameControl::open_element)
        .field("open_element_timer", &GameControl::open_element_timer)
        .field("current_trigger", &GameControl::current_trigger)
        .field("close_all_elements", &GameControl::close_all_elements)
        .field("close_all_elements_timer", &GameControl::close_all_elements_timer)
        .field("baggageOpen", &GameControl::baggageOpen)
        .field("bonnetOpen", &GameControl::bonnetOpen)
        .field("FRDoorOpen", &GameControl::FRDoorOpen)
        .field("BRDoorOpen", &GameControl::BRDoorOpen)
        .field("BLDoorOpen", &GameControl::BLDoorOpen)
        .class_value("manager", &GameControl::manager)
        .class_value("accelFwd", &GameControl::accelFwd)
        .class_value("accelBack", &GameControl::accelBack)
        .class_value("steerAmount", &GameControl::steerAmount)
        .class_value("brake", &GameControl::brake)
        .class_value("shift", &GameControl::shift)
        .class_value("driving", &GameControl::driving)
        .class_value("jump", &GameControl::jump);
    c.operation("VehicleAccelForward", &GameControl::VehicleAccelForward)
        .operation("VehicleAccelBack", &GameControl::VehicleAccelBack)
        .operation("VehicleSteer", &GameControl::VehicleSteer)
        .operation("VehicleHandBrake", &GameControl::VehicleHandBrake)
        .operation("VehicleShift", &GameControl::VehicleShift)
        .operation("GetInVehicle", &GameControl::GetInVehicle)
        .operation("GetOutVehicle", &GameControl::GetOutVehicle)
        .operation("Jumping", &GameControl::Jumping)
        .operation("CameraSwitch", &GameControl::CameraSwitch)
        .operation("Open_Car_Elements", &GameControl::Open_Car_Elements);
}

void GameControl::awake() {
    manager = handle_as<GameControl>();
    // The field can hold a number outside the enum, such as 0, so both valid modes are tested by
    // name.
    if (controlMode != ControlMode::simple && controlMode != ControlMode::touch) {
        engine::log::write("GameControl on " + game_object().path() + ": controlMode " +
                           std::to_string(static_cast<int>(controlMode)) +
                           " is neither simple (1) nor touch (2); simple is used");
        controlMode = ControlMode::simple;
    }
}

void GameControl::start() {
    // Without a population controller `vehicleCamera` keeps the value it already had.
    if (const AIContoller* population = AIContoller::manager.get()) {
        vehicleCamera = population->vehicleCamera;
    }
    // Nothing is selected until PlayerOnFoot finds the walker inside a trigger.
    opencar_trigger_control = kNone;
    start_routine(Check_camera_and_car_distance2());
}

void GameControl::update() {
    const float dt = world().time().delta_time;
    // The lockout first.
    if (std::abs(drivingTimer) <= dt) {
        // Lands on exactly 0, because getting in and out are refused for any other value. With
        // 0.01 s left and a frame of 0.016 s, plain subtraction would step past it to -0.006.
        drivingTimer = 0.0f;
    } else {
        // Moves towards 0 from either side, so a negative timer also runs out.
        drivingTimer -= drivingTimer > 0.0f ? dt : -dt;
    }

    body_.update(dt);
}

// A call during the lockout changes nothing and reports nothing. PlayerOnFoot therefore tests the
// same timer before calling, so that the seat and this state change together.
void GameControl::GetInVehicle() {
    if (drivingTimer != 0.0f) return;
    driving = true;
    drivingTimer = kLockout;
    body_.close_all(kCloseAllOnEnter);
}

// Shares the lockout with `GetInVehicle`: an accepted call to one blocks both for 3 s. The body
// elements are left as they are.
void GameControl::GetOutVehicle() {
    if (drivingTimer != 0.0f) return;
    driving = false;
    drivingTimer = kLockout;
}

void GameControl::CameraSwitch() {
    engine::VehicleCamera* camera = vehicleCamera.get();
    // With no vehicle camera the press has no effect.
    if (!camera) return;
    camera->current_view += 1;
    if (camera->current_view > camera->view_count()) camera->current_view = 0;
}

// The press names no element; the choice is the one PlayerOnFoot keeps in
// `opencar_trigger_control`.
void GameControl::Open_Car_Elements() { body_.start_move(); }

// Runs for as long as the routine lives. While the camera stays far away, the request to close is
// repeated every period.
engine::Routine GameControl::Check_camera_and_car_distance2() {
    for (;;) {
        // The wait must stay ahead of the `continue` below: without it, a missing camera or car
        // would make this loop spin without ever yielding. It also puts the first check 8 s after
        // the start, and a camera that moves away can go unnoticed for up to 8 s.
        co_await engine::wait_seconds(kFarCheckPeriod);
        // Skips just this round, so the check resumes if both objects are set later.
        if (!main_game_camera || !main_game_car) continue;
        // Measured from the camera, not the walker, and in all three dimensions.
        const float distance = glm::distance(main_game_camera->transform().position(),
                                             main_game_car->transform().position());
        if (distance > kFarDistance) body_.close_all(kCloseAllWhenFar);
    }
}

}  // namespace game
