#include "vehicle/car_live.h"

#include <algorithm>
#include <glm/glm.hpp>

#include "control/player_settings.h"
#include "economy/menugarage.h"
#include "economy/money.h"
#include "platform/core/game_object.h"
#include "platform/core/shared_values.h"
#include "platform/core/world.h"
#include "platform/physics/collider.h"
#include "platform/physics/collision.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/prefs/pref_store.h"
#include "platform/vehicle/vehicle_controller.h"
#include "shared/value_groups.h"

namespace game {
namespace {

constexpr const char* kFuelStationTag = "zapravka";
constexpr const char* kWaterTag = "water";
constexpr const char* kPedestrianTag = "Human";

// Impact speeds above which life is lost; each row counts on its own, so a
// hard hit loses several rows at once.
struct DamageRow {
    float above;  // [Units: m/s]
    float loss;
};
constexpr DamageRow kDamageRows[] = {{8.0f, 3.0f}, {15.0f, 15.0f}, {35.0f, 30.0f}};

// Skips unset handles, so one missing object does not stop the rest of a screen change.
void set_active(const engine::Handle<engine::GameObject>& object, bool active) {
    if (object) object->set_active(active);
}

// A pedestrian's tag is on its root; the car may touch a bone of its ragdoll.
bool part_of_pedestrian(const engine::GameObject& object) {
    for (const engine::Transform* t = &object.transform(); t; t = t->parent()) {
        if (t->game_object().tag() == kPedestrianTag) return true;
    }
    return false;
}

}  // namespace

float car_live::health = car_live::kFullLife;
const engine::SharedValue health_value(car_live::health, "car_live::health",
                                       value_group::kProgress);

void car_live::describe(engine::ClassBuilder<car_live>& c) {
    c.field("life_line", &car_live::life_line)
        .field("UI_game", &car_live::UI_game)
        .field("UI_garage", &car_live::UI_garage)
        .field("UI_gameover", &car_live::UI_gameover)
        .field("destroy_effect", &car_live::destroy_effect)
        .field("menugarage1", &car_live::menugarage1)
        .field("remont", &car_live::remont)
        .field("blackcolor", &car_live::blackcolor)
        .class_value("health", &car_live::health);
    c.operation("button_restart", &car_live::button_restart);
}

float car_live::damage_for_speed(float relative_speed) {
    float loss = 0.0f;
    for (const DamageRow& row : kDamageRows) {
        // The comparison is strict and the rows add up: 8 m/s costs nothing, 20 m/s costs 3 + 15 =
        // 18, and 40 m/s costs 48.
        if (relative_speed > row.above) loss += row.loss;
    }
    return loss;
}

float car_live::heal(float life, float dt) {
    // Drops damage beyond -1 so that it need not be healed back. With a frame of 0.02 s, -60
    // becomes -1 + 0.024 = -0.976, still below 0 for the test in update.
    if (life < kLowestLife) return kLowestLife + kFastHealRate * dt;
    // Cuts off the small overshoot that healing or repair can leave: at 99.995 a slow step of
    // 0.012 ends just above 100 until the next call.
    life = std::min(life, kFullLife);
    // Both bands are open, so a life of exactly 20 gains nothing this frame.
    if (life > kLowBand && life < kFullLife) life += kSlowHealRate * dt;
    // The slow step only raises a life already above 20, so both steps cannot apply in one call.
    if (life < kLowBand) life += kFastHealRate * dt;
    return life;
}

menugarage* car_live::garage_screen() const {
    return menugarage1 ? menugarage1->get_component<menugarage>() : nullptr;
}

engine::VehicleController* car_live::vehicle() const {
    return get_component<engine::VehicleController>();
}

void car_live::start() {
    if (const engine::VehicleController* car = vehicle()) {
        own_unattended_brake_ = car->unattended_brake;
    }
    health = kFullLife;
    remont = false;
    last_loss_ = Loss::none;
    set_active(destroy_effect, false);
}

void car_live::fixed_update() {
    // Nothing to keep open: no need to ask physics what touches the car.
    if (contacts_.open() == 0) return;
    touching_.clear();
    if (const engine::Rigidbody* body = get_component<engine::Rigidbody>()) {
        engine::physics(world()).touching(*body, touching_);
    }
    contacts_.after_step(touching_, world().time().delta_time);
}

void car_live::update() {
    const float dt = world().time().delta_time;
    health = heal(health, dt);

    // The repair does not look at the balance: the wallet keeps it from
    // staying below 0.
    if (remont && health < kFullLife) {
        health += kRepairRate * dt;
        money::money1 -= kRepairPrice * dt;
    }

    // While the garage is open the bar keeps its last scale.
    const menugarage* garage = garage_screen();
    if (garage && !garage->garage && life_line) {
        life_line->transform().set_local_scale({health / kFullLife, 1.0f, 1.0f});
    }

    // Repeated every frame at or below 0; only the restart gives the car back.
    if (health <= 0.0f) {
        if (engine::VehicleController* car = vehicle()) {
            car->control = false;
            car->use_on_screen_controls = false;
            // Nobody drives a wreck: it brakes to a stop instead of rolling on.
            car->unattended_brake = kWreckBrake;
        }
        set_active(UI_game, false);
        set_active(UI_garage, false);
        set_active(UI_gameover, true);
        set_active(destroy_effect, true);
    }
}

void car_live::on_trigger_enter(engine::Collider& other) {
    enter_trigger(other.game_object().tag());
}

void car_live::on_trigger_exit(engine::Collider& other) { exit_trigger(other.game_object().tag()); }

void car_live::on_collision_enter(const engine::Collision& hit) {
    if (hit.collider) impact(*hit.collider, glm::length(hit.relative_velocity));
}

void car_live::enter_trigger(std::string_view other_tag) {
    // Any other trigger ends a running repair too.
    remont = other_tag == kFuelStationTag;
    if (other_tag == kWaterTag) {
        health -= kWaterDamage;
        last_loss_ = Loss::water;
    }
}

void car_live::exit_trigger(std::string_view other_tag) {
    // Leaving some other trigger must not end a repair still running at the station.
    if (other_tag == kFuelStationTag) remont = false;
}

void car_live::impact(const engine::Collider& other, float relative_speed) {
    const ImpactContacts::Charge charge = contacts_.touch(other, relative_speed);
    const float loss = damage_for_speed(charge.now) - damage_for_speed(charge.previous);
    if (loss <= 0.0f) return;
    health -= loss;
    last_loss_ = part_of_pedestrian(other.game_object()) ? Loss::pedestrian : Loss::crash;
}

void car_live::button_restart() {
    // The game's progress starts over; the player's choices stay.
    world().prefs().delete_all_but(survives_restart);

    engine::VehicleController* car = vehicle();
    menugarage* garage = garage_screen();
    if (car && garage) {
        car->engine_torque = garage->EngineTorqueLvl_0;
        car->max_speed = garage->MaxSpeedLvl_0;
    }
    if (car) {
        car->front_left = car->set0_front_left;
        car->front_right = car->set0_front_right;
        car->rear_left = car->set0_rear_left;
        car->rear_right = car->set0_rear_right;
    }
    // Levels, kill count, life and balances start over; the relay and pending
    // requests carry on. The restart's balance is its own, not a first run's.
    // The new balances reach the store with the wallet's next periodic save.
    engine::SharedValues::reset_group(value_group::kProgress);
    money::money1 = kRestartMoney;
    if (garage) {
        set_active(garage->wheels0, true);
        set_active(garage->wheels1, false);
        set_active(garage->wheels2, false);
        set_active(garage->wheels0garage, true);
        set_active(garage->wheels1garage, false);
        set_active(garage->wheels2garage, false);
        if (garage->car01mat) garage->car01mat->color = blackcolor;
    }
    transform().set_local_position(kSpawnPosition);
    transform().set_local_euler(kSpawnEuler);
    // At rest on the spawn point: the speed it had is no part of the new game.
    if (engine::Rigidbody* body = get_component<engine::Rigidbody>()) {
        body->set_velocity(glm::vec3(0.0f));
        body->set_angular_velocity(glm::vec3(0.0f));
    }
    if (car) {
        car->control = true;
        car->use_on_screen_controls = true;
        car->unattended_brake = own_unattended_brake_;
    }
    last_loss_ = Loss::none;
    set_active(UI_game, true);
    set_active(UI_gameover, false);
    set_active(destroy_effect, false);
}

}  // namespace game
