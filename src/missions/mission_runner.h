#pragma once

#include <memory>
#include <string>
#include <vector>

#include "missions/ghost_run.h"
#include "missions/mission_kind.h"
#include "platform/core/class_registry.h"
#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/handle.h"

namespace game {

class mission_marker;

// Runs one mission at a time: starts it from a marker the car drives into or
// from the garage's list, keeps its clock, shows its HUD, its rings and its
// ghost, pays and saves its record when it ends and shows the result.
// Leaving the car or towing it fails a running mission; the garage and game
// over cancel it.
class mission_runner : public engine::Component {
public:
    engine::Handle<engine::GameObject> car;      // carries car_live, evacuation, mission_contacts
    engine::Handle<engine::GameObject> garage;   // carries menugarage
    engine::Handle<engine::GameObject> on_foot;  // carries PlayerOnFoot
    engine::Handle<engine::GameObject> pickups;  // the coins, for the coin rush
    std::vector<engine::Handle<engine::GameObject>> markers;   // each carries mission_marker
    engine::Handle<engine::GameObject> ring_next, ring_after;  // a race's next rings
    engine::Handle<engine::GameObject> address;                // the delivery's destination
    engine::Handle<engine::GameObject> ghost;  // the translucent car of the best run
    engine::Handle<engine::GameObject> hud;    // shown while a mission runs
    engine::Handle<engine::GameObject> hud_name, hud_timer, hud_target, hud_progress;  // UIText
    engine::Handle<engine::GameObject> result;  // the result screen
    engine::Handle<engine::GameObject> result_title, result_reward, result_record;  // UIText
    engine::Handle<engine::GameObject> mission_list;            // the garage's list
    std::vector<engine::Handle<engine::GameObject>> list_rows;  // UIText, one per marker

    int running = -1;      // the marker whose mission runs, -1 for none
    float elapsed = 0.0f;  // [Units: s of game time] of the running mission

    static void describe(engine::ClassBuilder<mission_runner>& c);

    void start();
    void update();

    // The garage's list: open, close, and start the mission of row `index`
    // (after the same press has handed the car over).
    void mission_list_open();
    void mission_list_close();
    void mission_start(float index);
    void mission_result_ok();

private:
    mission_marker* marker_at(int index) const;
    bool driving() const;
    void watch_markers();
    void begin(int index);
    MissionFrame frame(float dt) const;
    void show_progress(const MissionFrame& now);
    void end(MissionStatus status, const std::string& why);
    void cancel(const std::string& why);
    void stop();
    int coins_taken() const;

    std::unique_ptr<MissionKind> kind_;
    std::vector<bool> armed_;  // per marker: the car has left it since it last ran
    std::vector<engine::Handle<engine::GameObject>> rush_coins_;
    glm::vec3 last_car_{0.0f};
    float distance_ = 0.0f;
    float last_tow_ = 0.0f;
    GhostRecorder recorder_;
    GhostPlayer ghost_run_;
};

}  // namespace game
