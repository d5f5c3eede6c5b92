#pragma once

#include <glm/vec3.hpp>
#include <vector>

#include "platform/core/class_registry.h"
#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/ui/button.h"

namespace engine {
class Collider;
class DashboardInputs;
class TrafficDriver;
class VehicleController;
}  // namespace engine

namespace game {

class CamManager;
class GameControl;

// On the walking player character: the input axes (the left stick, or the
// keys) turn it ("Horizontal") and walk it ("Vertical") through its
// character motor; solids ahead stop it. Keeps the trigger volumes it
// stands in.
// The object is active only while the player is on foot.
class PlayerWalker : public engine::Component {
public:
    static constexpr float kBackFraction = 0.5f;  // of walk_speed when stepping back
    float walk_speed = 2.0f;                      // [Units: m/s] at a full stick [Limit: > 0]
    float turn_speed = 120.0f;                    // [Units: degrees/s] at a full stick
    float clearance = 0.35f;                      // [Units: m] kept from solids ahead

    static void describe(engine::ClassBuilder<PlayerWalker>& c);

    void update();
    void on_trigger_enter(engine::Collider& other);
    void on_trigger_exit(engine::Collider& other);

    // A jump with the next step.
    void jump() { jump_ = true; }
    bool inside(const engine::GameObject& trigger) const;
    // Deactivated, its collider's touches end without exit reports.
    void forget_triggers() { inside_.clear(); }

private:
    std::vector<engine::Handle<engine::GameObject>> inside_;
    bool jump_ = false;
};

// Beside the control hub: switches the player between the car and walking.
// GET OUT (nearly stopped, lockout over) leaves the car parked with its
// controls off, puts the walker beside the driver's door and points the
// camera at it; GET IN (near the car, lockout over) hands both back. Each
// goes through the hub's own operation, so the hub's lockout decides. While
// on foot the walker's trigger volume picks the body element the
// open-elements control acts on.
//
// GET IN beside a stopped traffic car (and away from the player's own)
// takes it instead: it goes into player status and the vehicle camera shows
// it. It drives in touch mode from the hub's relay, which the player car's
// kind of controls in `traffic_controls` (the input axes: sticks or keys)
// feed every frame, and the dashboard shows its speed. Getting out leaves it
// parked.
class PlayerOnFoot : public engine::Component {
public:
    static constexpr float kGetOutSpeed = 3.0f;    // [Units: km/h] at or below: nearly stopped
    static constexpr float kGetInDistance = 3.5f;  // [Units: m] from the walker to the door point
    // Where the walker stands, in the car's frame: outside the driver's door.
    static constexpr glm::vec3 kDoorPoint{1.7f, 0.0f, 0.4f};
    static constexpr float kTrafficReach = 4.0f;  // [Units: m] from a traffic car's origin

    engine::Handle<engine::GameObject> walker;
    engine::Handle<CamManager> camera;
    engine::Handle<engine::GameObject> walk_controls;   // stick, JUMP, GET IN
    engine::Handle<engine::GameObject> button_get_out;  // on the driving screen
    engine::Handle<engine::GameObject> button_get_in;
    engine::Handle<engine::GameObject> open_controls;     // holds the open-elements control
    engine::Handle<engine::GameObject> traffic_controls;  // a taken traffic car's controls
    engine::Handle<engine::GameObject> dashboard;         // shown in a taken car too
    // The driving screen's controls that make no sense on foot (views, tow,
    // beacon, garage).
    std::vector<engine::Handle<engine::GameObject>> car_only;
    // Made when the player does get in (own car or a traffic car), never on
    // a GET IN that the lockout or the distance refuses; the scene binds the
    // get-in-car ad request here.
    std::vector<engine::ButtonCall> on_got_in;
    bool on_foot = false;

    static void describe(engine::ClassBuilder<PlayerOnFoot>& c);

    void start();
    void update();
    void late_update();

    void GetOutVehicle();
    void GetInVehicle();
    void Jumping();
    // The restart puts the player back in the car, lockout or not.
    void button_restart();

    bool near_car() const;
    // The stopped traffic car within reach of the walker, if any.
    engine::TrafficDriver* traffic_car_near() const;
    engine::TrafficDriver* taken() const { return taken_.get(); }

private:
    engine::Handle<engine::TrafficDriver> taken_;
    // The player car's dashboard data, lent to the taken car.
    engine::Handle<engine::DashboardInputs> lent_board_;

    void take(engine::TrafficDriver& driver);
    void leave_taken();
    // The input axes into the hub's relay, as the taken car's controls.
    void relay_controls();
    void return_dashboard();
    GameControl* hub() const;
    engine::VehicleController* car() const;
    void seat(bool in_car);
    void show_lockout(engine::GameObject* control, const char* label) const;
};

}  // namespace game
