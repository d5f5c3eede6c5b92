#include "control/game_control.h"

#include <algorithm>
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

glm::quat GameControl::turn_towards(const glm::quat& current, const glm::quat& pose,
                                    float max_degrees) {
    const float cosine = std::min(std::abs(glm::dot(current, pose)), 1.0f);
    const float angle = cosine > 0.999999f ? 0.0f : glm::degrees(2.0f * std::acos(cosine));
    if (angle == 0.0f) return pose;
    return glm::slerp(current, pose, std::min(1.0f, max_degrees / angle));
}

void GameControl::awake() {
    manager = handle_as<GameControl>();
    if (controlMode != ControlMode::simple && controlMode != ControlMode::touch) {
        engine::log::write("GameControl on " + game_object().path() + ": controlMode " +
                           std::to_string(static_cast<int>(controlMode)) +
                           " is neither simple (1) nor touch (2); simple is used");
        controlMode = ControlMode::simple;
    }
}

void GameControl::start() {
    if (const AIContoller* population = AIContoller::manager.get()) {
        vehicleCamera = population->vehicleCamera;
    }
    opencar_trigger_control = kNone;
    start_routine(Check_camera_and_car_distance2());
}

void GameControl::update() {
    const float dt = world().time().delta_time;
    // The lockout first.
    if (std::abs(drivingTimer) <= dt) {
        drivingTimer = 0.0f;
    } else {
        drivingTimer -= drivingTimer > 0.0f ? dt : -dt;
    }

    if (close_all_elements) {
        show_open_control(false);
        close_all_elements_timer -= dt;
        for (int number = kBaggage; number <= kBLDoor; ++number) {
            if (*open_flag(number)) turn_element(number, kClosedPose, kCloseAllSpeed * dt);
        }
        if (close_all_elements_timer <= 0.0f) {
            show_open_control(true);
            close_all_elements = false;
            for (int number = kBaggage; number <= kBLDoor; ++number) *open_flag(number) = false;
        }
    }

    if (open_element) {
        show_open_control(false);
        open_element_timer -= dt;
        if (opencar_trigger_control >= kBaggage && opencar_trigger_control <= kBLDoor) {
            current_trigger = opencar_trigger_control;
            if (*open_flag(current_trigger)) {
                turn_element(current_trigger, kClosedPose, kCloseSpeed * dt);
            } else {
                turn_element(current_trigger, kOpenPoses[current_trigger - 1], kOpenSpeed * dt);
            }
        }
        if (open_element_timer <= 0.0f) {
            show_open_control(true);
            if (bool* flag = open_flag(current_trigger)) *flag = !*flag;
            open_element = false;
        }
    }
}

void GameControl::GetInVehicle() {
    if (drivingTimer != 0.0f) return;
    driving = true;
    drivingTimer = kLockout;
    close_all_elements_timer = kCloseAllOnEnter;
    close_all_elements = true;
}

void GameControl::GetOutVehicle() {
    if (drivingTimer != 0.0f) return;
    driving = false;
    drivingTimer = kLockout;
}

void GameControl::CameraSwitch() {
    engine::VehicleCamera* camera = vehicleCamera.get();
    if (!camera) return;
    camera->current_view += 1;
    if (camera->current_view > camera->view_count()) camera->current_view = 0;
}

void GameControl::Open_Car_Elements() {
    open_element_timer = kElementMoveTime;
    open_element = true;
    engine::AudioSource* sound = openclose ? openDoor.get() : closeDoor.get();
    if (sound) sound->play();
}

engine::GameObject* GameControl::element(int number) const {
    switch (number) {
        case kBaggage:
            return car_baggage.get();
        case kBonnet:
            return car_bonnet.get();
        case kFRDoor:
            return car_FR_door.get();
        case kBRDoor:
            return car_BR_door.get();
        case kBLDoor:
            return car_BL_door.get();
        default:
            return nullptr;
    }
}

bool* GameControl::open_flag(int number) {
    switch (number) {
        case kBaggage:
            return &baggageOpen;
        case kBonnet:
            return &bonnetOpen;
        case kFRDoor:
            return &FRDoorOpen;
        case kBRDoor:
            return &BRDoorOpen;
        case kBLDoor:
            return &BLDoorOpen;
        default:
            return nullptr;
    }
}

engine::Routine GameControl::Check_camera_and_car_distance2() {
    for (;;) {
        co_await engine::wait_seconds(kFarCheckPeriod);
        if (!main_game_camera || !main_game_car) continue;
        const float distance = glm::distance(main_game_camera->transform().position(),
                                             main_game_car->transform().position());
        if (distance > kFarDistance) {
            close_all_elements_timer = kCloseAllWhenFar;
            close_all_elements = true;
        }
    }
}

void GameControl::show_open_control(bool shown) {
    if (button_open_carElements) button_open_carElements->set_active(shown);
}

void GameControl::turn_element(int number, const glm::vec3& pose, float max_degrees) {
    engine::GameObject* object = element(number);
    if (!object) return;
    engine::Transform& t = object->transform();
    t.set_local_rotation(
        turn_towards(t.local_rotation(), engine::quat_from_euler(pose), max_degrees));
}

}  // namespace game
