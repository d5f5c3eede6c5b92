/*
 * Tallies the current run and the lasting records, and fills the game-over and garage labels. The
 * per-frame update watches the garage and the game-over screen for changes that start, end or save
 * a run, then adds time, distance and speed while one is under way. Coin and knock-down events
 * arrive through the run_events functions, which pass them to the registered keeper. The records
 * are class-wide and outlive a component, so starting merges them with the store, while the run's
 * tallies belong to the component.
 */
#include "progress/run_records.h"

#include <algorithm>
#include <cmath>
#include <glm/glm.hpp>
#include <string>

#include "control/player_on_foot.h"
#include "economy/menugarage.h"
#include "platform/core/game_object.h"
#include "platform/core/shared_values.h"
#include "platform/core/world.h"
#include "platform/physics/rigidbody.h"
#include "platform/prefs/pref_store.h"
#include "platform/traffic/traffic_driver.h"
#include "platform/ui/ui_components.h"
#include "platform/vehicle/vehicle_controller.h"
#include "shared/run_events.h"
#include "shared/value_groups.h"
#include "vehicle/car_live.h"

namespace game {
namespace {

// An empty label is skipped, and an equal text is not assigned again.
void set_text(const engine::Handle<engine::UIText>& label, const std::string& text) {
    if (engine::UIText* t = label.get(); t && t->text != text) t->text = text;
}

// Drops the fraction: 12.9 gives "12".
std::string count_text(float value) { return std::to_string(static_cast<long>(value)); }

const char* cause_words(car_live::Loss loss) {
    switch (loss) {
        case car_live::Loss::water:
            return "IN THE WATER";
        case car_live::Loss::pedestrian:
            return "RAN INTO PEOPLE";
        // A crash and an unknown cause share the words after the switch.
        case car_live::Loss::crash:
        case car_live::Loss::none:
            break;
    }
    return "CRASHED";
}

}  // namespace

engine::Handle<RunRecords> RunRecords::keeper;
Records RunRecords::records;
const engine::SharedValue run_records_values[] = {
    {RunRecords::keeper, "RunRecords::keeper", value_group::kSession},
    {RunRecords::records.distance, "RunRecords::record_distance", value_group::kProgress},
    {RunRecords::records.top_speed, "RunRecords::record_top_speed", value_group::kProgress},
    {RunRecords::records.coins, "RunRecords::record_coins", value_group::kProgress},
    {RunRecords::records.pedestrians, "RunRecords::record_pedestrians", value_group::kProgress},
};

void run_events::coin_collected(float money) {
    // With no keeper registered the event is dropped.
    if (RunRecords* k = RunRecords::keeper.get()) k->coin_collected(money);
}

void run_events::knocked_down(engine::GameObject& pedestrian, const engine::GameObject& vehicle) {
    if (RunRecords* k = RunRecords::keeper.get()) k->knocked_down(pedestrian, vehicle);
}

void RunRecords::describe(engine::ClassBuilder<RunRecords>& c) {
    c.field("car", &RunRecords::car)
        .field("on_foot", &RunRecords::on_foot)
        .field("garage", &RunRecords::garage)
        .field("gameover", &RunRecords::gameover)
        .field("run_distance_text", &RunRecords::run_distance_text)
        .field("run_time_text", &RunRecords::run_time_text)
        .field("run_money_text", &RunRecords::run_money_text)
        .field("cause_text", &RunRecords::cause_text)
        .field("record_distance_text", &RunRecords::record_distance_text)
        .field("record_top_speed_text", &RunRecords::record_top_speed_text)
        .field("record_coins_text", &RunRecords::record_coins_text)
        .field("record_pedestrians_text", &RunRecords::record_pedestrians_text)
        .field("running", &RunRecords::running)
        .field("over", &RunRecords::over)
        .field("run_distance", &RunRecords::run_distance)
        .field("run_time", &RunRecords::run_time)
        .field("run_money", &RunRecords::run_money)
        .class_value("keeper", &RunRecords::keeper)
        .class_value("record_distance", &RunRecords::records.distance)
        .class_value("record_top_speed", &RunRecords::records.top_speed)
        .class_value("record_coins", &RunRecords::records.coins)
        .class_value("record_pedestrians", &RunRecords::records.pedestrians);
}

void RunRecords::start() {
    keeper = handle_as<RunRecords>();
    // A reloaded scene (R) keeps the session's records, which may be ahead
    // of the store by what was driven since the last save.
    const Records stored = Records::load(world().prefs());
    // The larger value wins for each record: 1200 m in memory against 1000 m stored stays 1200.
    records = {.distance = std::max(records.distance, stored.distance),
               .top_speed = std::max(records.top_speed, stored.top_speed),
               .coins = std::max(records.coins, stored.coins),
               .pedestrians = std::max(records.pedestrians, stored.pedestrians)};
    show_records();
}

void RunRecords::on_destroy() {
    // Clears the handle only while it still names this component, so a keeper that registered
    // later is left in place.
    if (keeper.get() == this) keeper = {};
}

// Being on foot is tested first, then a car the player has taken; `car` is the fallback, also when
// there is no PlayerOnFoot to ask.
engine::GameObject* RunRecords::driven() const {
    const auto* walker = on_foot ? on_foot->get_component<PlayerOnFoot>() : nullptr;
    if (walker && walker->on_foot) return nullptr;
    if (walker && walker->taken()) return &walker->taken()->game_object();
    return car.get();
}

void RunRecords::update() {
    const auto* screen = garage ? garage->get_component<menugarage>() : nullptr;
    const bool garage_open = screen && screen->garage;
    const bool gameover_up = gameover && gameover->active_self();

    // The restart takes the game-over screen away with life full again.
    if (over && !gameover_up) start_run();
    // DRIVE with full life starts a run; with a damaged car the run goes on.
    if (garage_was_open_ && !garage_open && !gameover_up && car_live::health >= car_live::kFullLife)
        start_run();
    if (!garage_was_open_ && garage_open) save();
    garage_was_open_ = garage_open;

    if (running && !over && gameover_up) end_run();
    // The records' labels are only seen in the garage, where nothing changes
    // them: a drive writes no text.
    if (garage_open) show_records();
    // Garage frames stop here, so they add neither run time nor time towards the next periodic
    // save.
    if (!running || over || garage_open) return;

    const float dt = world().time().delta_time;
    run_time += dt;
    if (const engine::GameObject* in = driven()) {
        if (const auto* body = in->get_component<engine::Rigidbody>()) {
            const glm::vec3 v = body->velocity();
            // Horizontal speed times frame time, so height gained or lost adds nothing: 20 m/s
            // over 0.02 s is 0.4 m.
            const float step = glm::length(glm::vec2(v.x, v.z)) * dt;
            run_distance += step;
            // A running total across runs, unlike the top speed below, which is a maximum.
            records.distance += step;
        }
        const auto* vehicle = in->get_component<engine::VehicleController>();
        const float kmh = vehicle ? std::abs(vehicle->forward_speed()) : 0.0f;
        // Reversing counts too, through the absolute value. Rounded here because count_text
        // truncates: 87.6 is kept as 88, where the label would otherwise read 87.
        records.top_speed = std::max(records.top_speed, std::round(kmh));
    }

    save_timer_ += dt;
    if (save_timer_ >= kSaveInterval) save();
}

// Clears the run's tallies and leaves the records alone. `over` must drop here, or update would
// start the run again on the next frame.
void RunRecords::start_run() {
    running = true;
    over = false;
    run_distance = 0.0f;
    run_time = 0.0f;
    run_money = 0.0f;
}

void RunRecords::end_run() {
    over = true;
    // With no car_live to ask, the cause falls back to Loss::none, which reads "CRASHED".
    const auto* life = car ? car->get_component<car_live>() : nullptr;
    set_text(run_distance_text, "DISTANCE  " + distance_text(run_distance));
    set_text(run_time_text, "TIME ALIVE  " + duration_text(run_time));
    set_text(run_money_text, "MONEY  " + count_text(run_money));
    set_text(cause_text, cause_words(life ? life->last_loss() : car_live::Loss::none));
    save();
}

void RunRecords::save() {
    // Any save restarts the interval, so the periodic one comes a full kSaveInterval of counted
    // time later.
    save_timer_ = 0.0f;
    records.save(world().prefs());
}

// The merged records are at least 0 and shown_ starts at -1, so the first call fills the four
// labels; later calls build text just for a record that changed.
void RunRecords::show_records() {
    if (shown_.distance != records.distance) {
        set_text(record_distance_text, "Distance: " + distance_text(records.distance));
    }
    if (shown_.top_speed != records.top_speed) {
        set_text(record_top_speed_text, "Top speed: " + count_text(records.top_speed) + " km/h");
    }
    if (shown_.coins != records.coins) {
        set_text(record_coins_text, "Coins: " + count_text(records.coins));
    }
    if (shown_.pedestrians != records.pedestrians) {
        set_text(record_pedestrians_text, "Knocked down: " + count_text(records.pedestrians));
    }
    shown_ = records;
}

void RunRecords::coin_collected(float money) {
    // Counts pickups, not their worth: one of 50 adds 1 here and 50 to run_money. Outside a run
    // the record still grows, but the tally does not.
    records.coins += 1.0f;
    if (running && !over) run_money += money;
}

void RunRecords::knocked_down(engine::GameObject& pedestrian, const engine::GameObject& vehicle) {
    // On foot driven() is null, which no vehicle's address equals, so the knock is ignored.
    if (&vehicle != driven()) return;
    const float now = static_cast<float>(world().time().time);
    // An ignored knock does not move the time: with knocks of one pedestrian at 10, 12 and 13.5 s,
    // the second is dropped and the third counts, 3.5 s after the first.
    if (last_knocked_.get() == &pedestrian && now - last_knock_time_ < kSameKnock) return;
    last_knocked_ = pedestrian.handle();
    last_knock_time_ = now;
    records.pedestrians += 1.0f;
}

}  // namespace game
