#pragma once

#include <glm/vec4.hpp>
#include <string>

#include "platform/core/class_registry.h"
#include "platform/core/component.h"
#include "platform/core/game_object.h"

// Readouts of the game screen beyond its fixed labels. Each writes
// its labels only when what they show changes, so a steady screen costs no
// text work.
namespace game {

// Speed in km/h, the gear and an RPM bar from the car's DashboardInputs.
class speedometer : public engine::Component {
public:
    engine::Handle<engine::GameObject> car;         // carries DashboardInputs
    engine::Handle<engine::GameObject> speed_text;  // UIText: whole km/h
    engine::Handle<engine::GameObject> gear_text;   // UIText: "R" or the gear
    engine::Handle<engine::GameObject> rpm_bar;     // its x scale shows RPM, idle to redline

    static void describe(engine::ClassBuilder<speedometer>& c);
    void update();

private:
    int shown_speed_ = -1;
    int shown_gear_ = -100;
};

// The evacuation control's stand-in while it cools down: a greyed control
// with the seconds left until the tow can be called again.
class cooldown_display : public engine::Component {
public:
    engine::Handle<engine::GameObject> evacuation;    // carries the evacuation component
    engine::Handle<engine::GameObject> placeholder;   // shown while the control is hidden
    engine::Handle<engine::GameObject> seconds_text;  // UIText in the placeholder

    static void describe(engine::ClassBuilder<cooldown_display>& c);
    void update();

private:
    int shown_ = -1;
};

// "REPAIR" with the life reached, shown while the fuel station repairs the car.
class repair_indicator : public engine::Component {
public:
    engine::Handle<engine::GameObject> car;        // carries car_live
    engine::Handle<engine::GameObject> indicator;  // shown while repairing
    engine::Handle<engine::GameObject> text;       // UIText

    static void describe(engine::ClassBuilder<repair_indicator>& c);
    void update();

private:
    int shown_ = -1;
};

// The pause overlay, shown while the garage component has the game paused.
class pause_overlay : public engine::Component {
public:
    engine::Handle<engine::GameObject> garage;   // carries menugarage
    engine::Handle<engine::GameObject> overlay;  // holds the resume control

    static void describe(engine::ClassBuilder<pause_overlay>& c);
    void update();
};

// A toggle control that shows its state: its image takes `on_color` while
// the beacon is on (kind "beacon", Migalka on `source`) or the cockpit view
// is chosen (kind "view", CamManager on `source`), and its label the
// matching text.
class toggle_state : public engine::Component {
public:
    std::string kind;                           // "beacon" or "view"
    engine::Handle<engine::GameObject> source;  // carries Migalka or CamManager
    engine::Handle<engine::GameObject> label;   // UIText of the control
    std::string on_text;
    std::string off_text;
    glm::vec4 on_color{0.95f, 0.55f, 0.1f, 0.95f};
    glm::vec4 off_color{0.15f, 0.45f, 0.85f, 0.95f};

    static void describe(engine::ClassBuilder<toggle_state>& c);
    void update();

private:
    int shown_ = -1;
};

}  // namespace game
