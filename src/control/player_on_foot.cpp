/*
 * Moves the player between three places: on foot, in the own car and in a taken traffic car.
 * PlayerWalker turns and steps the walking figure and remembers which triggers it stands in;
 * PlayerOnFoot decides where the player is and switches cars, walker, camera, dashboard and
 * on-screen controls to match. `seat` handles the own car and the walker, while `take` and
 * `leave_taken` handle a traffic car. Getting in or out first passes the speed, distance and
 * lockout checks, then tells GameControl, and then makes the switch. In `late_update` the walker's
 * triggers become the hub's selected body element.
 */
#include "control/player_on_foot.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>
#include <string>

#include "control/camera_views.h"
#include "control/game_control.h"
#include "platform/character/character_motor.h"
#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_queries.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/traffic/traffic_driver.h"
#include "platform/traffic/traffic_system.h"
#include "platform/ui/ui_components.h"
#include "platform/vehicle/vehicle_controller.h"

namespace game {

void PlayerWalker::describe(engine::ClassBuilder<PlayerWalker>& c) {
    c.field("walk_speed", &PlayerWalker::walk_speed)
        .field("turn_speed", &PlayerWalker::turn_speed)
        .field("clearance", &PlayerWalker::clearance);
}

// Turns first and then steps along the new facing. The step is made here by setting the position,
// after a ray has found the way clear; the motor is told the speed and the jump.
void PlayerWalker::update() {
    const float dt = world().time().delta_time;
    const engine::Input& input = world().input();
    // The stick steers like the car: sideways turns, up walks on, down steps
    // back facing the same way; the follow camera stays behind.
    const float turn = std::clamp(input.axis("Horizontal"), -1.0f, 1.0f);
    const float walk = std::clamp(input.axis("Vertical"), -1.0f, 1.0f);
    if (turn != 0.0f) {
        // The turn is multiplied on the left, so it goes around the world's vertical axis even if
        // the body leans. With a `turn_speed` of 120, full stick for 0.02 s turns 2.4 degrees.
        transform().set_rotation(
            glm::angleAxis(glm::radians(turn * turn_speed * dt), glm::vec3(0, 1, 0)) *
            transform().rotation());
    }
    glm::vec3 forward = transform().forward();
    forward.y = 0.0f;
    // A facing straight up or down leaves nothing after flattening, and normalising that would
    // give NaN; world forward stands in.
    forward = glm::length(forward) > 1e-4f ? glm::normalize(forward) : glm::vec3(0, 0, 1);
    const glm::vec3 move = forward * walk * walk_speed * (walk < 0.0f ? kBackFraction : 1.0f);

    const float step = glm::length(move) * dt;
    // Also guards the division by the length of `move` below.
    if (step > 0.0f) {
        const glm::vec3 at = transform().position();
        // Walls are boxes: met where they stand, not centimetres off.
        engine::QueryFilter filter;
        filter.exact_boxes = true;
        // The ray starts from the walker's own position and could otherwise meet its own body.
        filter.ignore(get_component<engine::Rigidbody>());
        // The ray is level and half a metre up, so it passes over lower obstacles. It reaches
        // `clearance` beyond the step, which keeps the walker that far from a wall ahead.
        const auto hit = engine::raycast(engine::physics(world()), at + glm::vec3(0, 0.5f, 0),
                                         move / glm::length(move), step + clearance, filter);
        // A hit cancels the whole step; there is no sliding along the wall.
        if (!hit) transform().set_position(at + move * dt);
    }
    // The motor turns the body towards what it is given: forward only.
    if (auto* motor = get_component<engine::CharacterMotor>()) {
        motor->move(forward * glm::length(move), false, jump_);
    }
    // Cleared even without a motor, so a press lasts for one update and cannot fire later.
    jump_ = false;
}

void PlayerWalker::on_trigger_enter(engine::Collider& other) {
    // An object with several colliders can enter more than once but is listed once.
    if (!inside(other.game_object())) inside_.push_back(other.game_object().handle());
}

void PlayerWalker::on_trigger_exit(engine::Collider& other) {
    // Takes the chance to drop handles of destroyed objects as well.
    std::erase_if(inside_, [&other](const engine::Handle<engine::GameObject>& h) {
        return !h || h.get() == &other.game_object();
    });
}

bool PlayerWalker::inside(const engine::GameObject& trigger) const {
    for (const auto& h : inside_) {
        if (h.get() == &trigger) return true;
    }
    return false;
}

void PlayerOnFoot::describe(engine::ClassBuilder<PlayerOnFoot>& c) {
    c.field("walker", &PlayerOnFoot::walker)
        .field("camera", &PlayerOnFoot::camera)
        .field("walk_controls", &PlayerOnFoot::walk_controls)
        .field("button_get_out", &PlayerOnFoot::button_get_out)
        .field("button_get_in", &PlayerOnFoot::button_get_in)
        .field("open_controls", &PlayerOnFoot::open_controls)
        .field("traffic_controls", &PlayerOnFoot::traffic_controls)
        .field("dashboard", &PlayerOnFoot::dashboard)
        .field("car_only", &PlayerOnFoot::car_only)
        .field("on_got_in", &PlayerOnFoot::on_got_in)
        .field("on_foot", &PlayerOnFoot::on_foot)
        .binding_list("on_got_in", "target", "component", "operation");
    c.operation("GetOutVehicle", &PlayerOnFoot::GetOutVehicle)
        .operation("GetInVehicle", &PlayerOnFoot::GetInVehicle)
        .operation("Jumping", &PlayerOnFoot::Jumping)
        .operation("button_restart", &PlayerOnFoot::button_restart);
}

GameControl* PlayerOnFoot::hub() const { return get_component<GameControl>(); }

// The player's own car, even while a traffic car is being driven. Null if the hub, the car object
// or its controller is missing.
engine::VehicleController* PlayerOnFoot::car() const {
    GameControl* h = hub();
    return h && h->main_game_car ? h->main_game_car->get_component<engine::VehicleController>()
                                 : nullptr;
}

// Brings every object into line with the loaded `on_foot`, whichever way it is set.
void PlayerOnFoot::start() { seat(!on_foot); }

void PlayerOnFoot::update() {
    engine::TrafficDriver* driver = taken();
    // Visible traffic controls with no taken car are the trace of a car that disappeared. `seat`
    // hides them, so this happens once and not on every frame in the own car.
    if (!on_foot && !driver && traffic_controls && traffic_controls->active_self()) {
        // The taken car was despawned under the player: back in the own car.
        seat(true);
    }
    if (driver) relay_controls();
    engine::VehicleController* vehicle =
        driver ? driver->get_component<engine::VehicleController>() : car();
    // With no vehicle this is false, which hides the button.
    const bool stopped = vehicle && std::abs(vehicle->forward_speed()) <= kGetOutSpeed;
    if (button_get_out) {
        button_get_out->set_active(!on_foot && stopped);
        show_lockout(button_get_out.get(), "GET OUT");
    }
    if (button_get_in) {
        // The same two searches as in `GetInVehicle`, so the button appears when a press would
        // find a car. The lockout changes its label and does not hide it.
        button_get_in->set_active(on_foot && (near_car() || traffic_car_near()));
        show_lockout(button_get_in.get(), "GET IN");
    }
}

void PlayerOnFoot::late_update() {
    // After the hub's frame, so `openclose` follows a flag the hub just inverted.
    GameControl* h = hub();
    if (!h) return;
    int selected = GameControl::kNone;
    auto* walking = on_foot && walker ? walker->get_component<PlayerWalker>() : nullptr;
    if (walking) {
        // Where triggers overlap, the lowest element number wins.
        for (int number = GameControl::kBaggage; number <= GameControl::kBLDoor; ++number) {
            const auto& trigger = h->body().element(number)->trigger;
            if (trigger && walking->inside(*trigger)) {
                selected = number;
                break;
            }
        }
    }
    // Written on every frame, so stepping out of a trigger or getting into a car clears the
    // selection.
    h->opencar_trigger_control = selected;
    // A closed element makes the next sound the opening one. With nothing selected the flag is
    // left alone.
    if (const BodyElement* element = h->body().element(selected)) h->openclose = !element->open;
    if (open_controls) open_controls->set_active(selected != GameControl::kNone);
}

void PlayerOnFoot::GetOutVehicle() {
    GameControl* h = hub();
    engine::TrafficDriver* driver = taken();
    engine::VehicleController* vehicle =
        driver ? driver->get_component<engine::VehicleController>() : car();
    // Everything is checked before the hub is called, because its call starts the lockout.
    if (on_foot || !h || !vehicle || !walker) return;
    if (std::abs(vehicle->forward_speed()) > kGetOutSpeed || h->drivingTimer != 0.0f) return;
    h->GetOutVehicle();
    if (driver) {
        leave_taken();
    } else {
        seat(false);
    }
}

void PlayerOnFoot::GetInVehicle() {
    GameControl* h = hub();
    if (!on_foot || !h || h->drivingTimer != 0.0f) return;
    // The own car is preferred when a traffic car is in reach too.
    if (near_car()) {
        h->GetInVehicle();
        seat(true);
    } else if (engine::TrafficDriver* driver = traffic_car_near()) {
        h->GetInVehicle();
        take(*driver);
    } else {
        // No car in reach: no lockout starts and `on_got_in` is not called.
        return;
    }
    engine::call_operations(world(), "PlayerOnFoot on " + game_object().path(), on_got_in);
}

// Finds the nearest traffic car in reach that is standing or nearly so. Heights are ignored.
engine::TrafficDriver* PlayerOnFoot::traffic_car_near() const {
    if (!walker || !walker->active_self()) return nullptr;
    const glm::vec3 at = walker->transform().position();
    engine::TrafficDriver* best = nullptr;
    // Serves as both the limit and the best so far: cars at 2 m and then 1.5 m, both in reach,
    // leave 1.5 m. A tie goes to the later car.
    float best_distance = kTrafficReach;
    for (engine::TrafficDriver* driver : engine::traffic(world()).drivers()) {
        const auto* vehicle = driver->get_component<engine::VehicleController>();
        if (!vehicle || std::abs(vehicle->forward_speed()) > kGetOutSpeed) continue;
        const glm::vec3 p = driver->transform().position();
        const float d = glm::distance(glm::vec2(p.x, p.z), glm::vec2(at.x, at.z));
        if (d <= best_distance) {
            best = driver;
            best_distance = d;
        }
    }
    return best;
}

// The player comes here on foot, so the own car's controls are already off and need no change.
void PlayerOnFoot::take(engine::TrafficDriver& driver) {
    GameControl* h = hub();
    taken_ = driver.handle_as<engine::TrafficDriver>();
    // The car may be one the player left earlier, which `leave_taken` marked as parked.
    driver.parked = false;
    engine::traffic(world()).set_player_vehicle(&driver);
    // In touch mode the vehicle reads the relay, which `relay_controls` fills on each frame from
    // now on.
    if (h) h->controlMode = ControlMode::touch;
    on_foot = false;
    if (walker) {
        // Otherwise a trigger the walker stood in could still count when it reappears elsewhere.
        if (auto* walking = walker->get_component<PlayerWalker>()) walking->forget_triggers();
        walker->set_active(false);
    }
    if (walk_controls) walk_controls->set_active(false);
    if (traffic_controls) traffic_controls->set_active(true);
    if (open_controls) open_controls->set_active(false);
    if (dashboard) dashboard->set_active(true);
    // One dashboard: it shows the car the player drives.
    engine::VehicleController* own = car();
    if (auto* taken_car = driver.get_component<engine::VehicleController>(); own && taken_car) {
        // Kept on this object and not just on the taken car, so the dashboard can be given back
        // even if that car is despawned.
        lent_board_ = own->dashboard;
        own->dashboard = {};
        taken_car->dashboard = lent_board_;
    }
    // The vehicle camera draws over the main one while a car is in player status.
    if (camera) camera->target = driver.game_object().handle();
}

// Undoes `take` and puts the walker beside the car, which stays behind as parked.
void PlayerOnFoot::leave_taken() {
    GameControl* h = hub();
    engine::TrafficDriver* driver = taken();
    if (traffic_controls) traffic_controls->set_active(false);
    if (dashboard) dashboard->set_active(false);
    return_dashboard();
    if (driver) {
        if (auto* taken_car = driver->get_component<engine::VehicleController>()) {
            taken_car->dashboard = {};
        }
        engine::traffic(world()).set_player_vehicle(nullptr);
        driver->parked = true;
    }
    if (h) {
        // The relay is class-wide and `relay_controls` stops once `taken_` is empty, so a pedal
        // held at 0.8 would otherwise stay at 0.8.
        h->VehicleAccelForward(0.0f);
        h->VehicleAccelBack(0.0f);
        h->VehicleSteer(0.0f);
        h->VehicleHandBrake(false);
        h->VehicleShift(false);
        h->controlMode = ControlMode::simple;
    }
    // The local `driver` is still needed below for the walker's pose.
    taken_ = {};
    on_foot = true;
    if (walker && driver) {
        const engine::Transform& pose = driver->transform();
        walker->transform().set_position(pose.position() + pose.rotation() * kDoorPoint);
        const glm::vec3 facing = pose.forward();
        // Takes the heading alone, so the walker stands upright beside a car on a slope. A car
        // facing +X gives atan2(1, 0), or 90 degrees.
        walker->transform().set_euler({0.0f, glm::degrees(std::atan2(facing.x, facing.z)), 0.0f});
    }
    // Switched on after it has been placed, so it does not appear at its old position first.
    if (walker) walker->set_active(true);
    if (walk_controls) walk_controls->set_active(true);
    if (camera) camera->target = walker;
}

// Does nothing when no dashboard is lent, so `seat` can call it on every entry into the own car.
void PlayerOnFoot::return_dashboard() {
    if (engine::VehicleController* own = car(); own && lent_board_) own->dashboard = lent_board_;
    lent_board_ = {};
}

void PlayerOnFoot::relay_controls() {
    GameControl* h = hub();
    if (!h) return;
    const engine::Input& input = world().input();
    // One axis feeds both pedals: -0.4 passes 0 forward and -0.4 back.
    const float pedals = std::clamp(input.axis("Vertical"), -1.0f, 1.0f);
    // Forward and backward as the hold controls pass them: 0..1 and -1..0.
    h->VehicleAccelForward(std::max(pedals, 0.0f));
    h->VehicleAccelBack(std::min(pedals, 0.0f));
    h->VehicleSteer(std::clamp(input.axis("Horizontal"), -1.0f, 1.0f));
    h->VehicleHandBrake(input.button("Jump"));
    h->VehicleShift(input.key(engine::Key::Shift));
}

void PlayerOnFoot::Jumping() {
    if (GameControl* h = hub()) h->Jumping();
    if (on_foot && walker) {
        if (auto* walking = walker->get_component<PlayerWalker>()) walking->jump();
    }
}

// Brings the player back to the own car from anywhere, without the speed, distance and lockout
// checks. From a traffic car it takes both steps: `leave_taken` sets `on_foot`, and that leads on
// to `seat`.
void PlayerOnFoot::button_restart() {
    if (taken()) leave_taken();
    if (on_foot) seat(true);
}

bool PlayerOnFoot::near_car() const {
    GameControl* h = hub();
    if (!walker || !h || !h->main_game_car) return false;
    const engine::Transform& car_pose = h->main_game_car->transform();
    // The same point where `seat` puts the walker, so a player who has just got out is already in
    // reach and only the lockout holds back getting in again.
    const glm::vec3 door = car_pose.position() + car_pose.rotation() * kDoorPoint;
    const glm::vec3 at = walker->transform().position();
    return glm::distance(glm::vec2(door.x, door.z), glm::vec2(at.x, at.z)) <= kGetInDistance;
}

// Sets every object to match one of two states and can be repeated. It does not touch the hub's
// lockout or its `driving` flag.
void PlayerOnFoot::seat(bool in_car) {
    on_foot = !in_car;
    // The element triggers only matter to the walker; off while driving they
    // add nothing to the physics step.
    if (GameControl* hub_here = hub()) {
        for (const auto* trigger :
             {&hub_here->open_baggage_trigger, &hub_here->open_bonnet_trigger,
              &hub_here->open_FR_door_trigger, &hub_here->open_BR_door_trigger,
              &hub_here->open_BL_door_trigger}) {
            if (*trigger) {
                if (auto* volume = (*trigger)->get_component<engine::Collider>()) {
                    volume->set_enabled(!in_car);
                }
            }
        }
    }
    if (in_car && traffic_controls) traffic_controls->set_active(false);
    // Needed when a taken car disappeared, since `leave_taken` did not run then.
    if (in_car) return_dashboard();
    GameControl* h = hub();
    engine::GameObject* car_object = h ? h->main_game_car.get() : nullptr;
    if (engine::VehicleController* vehicle = car()) {
        // Off, the car centres its steering and brakes: it stays parked.
        vehicle->control = in_car;
        vehicle->use_on_screen_controls = in_car;
    }
    if (walker) {
        // The walker is moved only when getting out; getting in just hides it.
        if (!in_car && car_object) {
            const engine::Transform& car_pose = car_object->transform();
            walker->transform().set_position(car_pose.position() +
                                             car_pose.rotation() * kDoorPoint);
            const glm::vec3 facing = car_pose.forward();
            walker->transform().set_euler(
                {0.0f, glm::degrees(std::atan2(facing.x, facing.z)), 0.0f});
        }
        if (auto* walking = walker->get_component<PlayerWalker>()) walking->forget_triggers();
        walker->set_active(!in_car);
    }
    if (camera) {
        camera->target = in_car ? h->main_game_car : walker;
        // Each change of seat puts the camera back to the follow view.
        camera->cameraChangeCount = CamManager::kFollowView;
    }
    if (walk_controls) walk_controls->set_active(!in_car);
    for (auto& control : car_only) {
        if (control) control->set_active(in_car);
    }
    // Only hidden here: on foot, `late_update` shows them once an element is selected.
    if (in_car && open_controls) open_controls->set_active(false);
}

void PlayerOnFoot::show_lockout(engine::GameObject* control, const char* label) const {
    GameControl* h = hub();
    if (!control || !h) return;
    engine::UIText* text = nullptr;
    // Looks at direct children only and takes the first that carries a text.
    for (engine::Transform* child : control->transform().children()) {
        if (!text) text = child->game_object().get_component<engine::UIText>();
    }
    if (!text) return;
    // Rounded up, so 2.1 s left reads "WAIT 3" and the last fraction reads "WAIT 1", not 0.
    text->text = h->drivingTimer > 0.0f
                     ? "WAIT " + std::to_string(static_cast<int>(std::ceil(h->drivingTimer)))
                     : label;
}

}  // namespace game
