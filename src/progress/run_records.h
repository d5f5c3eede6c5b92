#pragma once

#include "platform/core/class_registry.h"
#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "progress/records.h"
#include "shared/update_order.h"

namespace engine {
class GameObject;
class UIText;
}  // namespace engine

namespace game {

// Keeps the player's records and the current run's tally. A run starts when
// the car is handed over with full life (DRIVE, or the game-over restart)
// and ends at game over, whose screen then shows what it was worth and what
// ended it. The records grow with every run, reach the saved progress every
// kSaveInterval while they change, at game over and on entering the garage,
// and are shown on the garage screen. The restart wipes the store, and with
// the progress group these records too.
class RunRecords : public engine::Component {
public:
    static constexpr float kSaveInterval = 15.0f;  // [Units: s of game time]
    // Another knock of the same pedestrian within this is the same fall.
    static constexpr float kSameKnock = 3.0f;  // [Units: s]
    static constexpr int kUpdateOrder = update_order::kRunRecords;

    // The keeper the run's events go to; empty outside the game scene.
    static engine::Handle<RunRecords> keeper;
    // Class-wide so the restart's progress reset starts them over.
    static Records records;

    engine::Handle<engine::GameObject> car;       // the player's car: car_live, its body
    engine::Handle<engine::GameObject> on_foot;   // carries PlayerOnFoot
    engine::Handle<engine::GameObject> garage;    // carries menugarage
    engine::Handle<engine::GameObject> gameover;  // the game-over screen
    engine::Handle<engine::UIText> run_distance_text, run_time_text, run_money_text, cause_text;
    engine::Handle<engine::UIText> record_distance_text, record_top_speed_text, record_coins_text,
        record_pedestrians_text;

    bool running = false;       // a run is under way (or just ended: see over)
    bool over = false;          // the run ended at game over; its summary is up
    float run_distance = 0.0f;  // [Units: m]
    float run_time = 0.0f;      // [Units: s] driven or on foot, the garage left out
    float run_money = 0.0f;     // from pickups

    static void describe(engine::ClassBuilder<RunRecords>& c);

    void start();
    void update();
    void on_destroy();

    void coin_collected(float money);
    void knocked_down(engine::GameObject& pedestrian, const engine::GameObject& vehicle);

private:
    // The object of the car the player sits in, or null on foot.
    engine::GameObject* driven() const;
    void start_run();
    void end_run();
    void save();
    void show_records();

    bool garage_was_open_ = true;
    float save_timer_ = 0.0f;
    engine::Handle<engine::GameObject> last_knocked_;
    float last_knock_time_ = 0.0f;
    Records shown_{-1.0f, -1.0f, -1.0f, -1.0f};
};

}  // namespace game
