#pragma once

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <string_view>
#include <vector>

#include "platform/core/class_registry.h"
#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "shared/update_order.h"
#include "vehicle/impact_contacts.h"

namespace engine {
class VehicleController;
}

namespace game {

class menugarage;

// The life of the player's car, on its object beside the vehicle controller.
// Water and hard impacts cost life; the car heals slowly by itself and, for
// money, quickly inside the fuel station. At zero life the car stops obeying
// and the game-over screen comes up; its restart control wipes the saved
// progress and starts the game over. One collision with one body (a
// pedestrian and its ragdoll's bones, a traffic car, a pole) costs once, at
// its hardest touch's speed (see ImpactContacts).
class car_live : public engine::Component {
public:
    static constexpr float kFullLife = 100.0f;
    static constexpr float kLowestLife = -1.0f;   // life below this is raised to it first
    static constexpr float kLowBand = 20.0f;      // heals fast below, slowly above
    static constexpr float kSlowHealRate = 0.6f;  // [Units: life/s] between 20 and 100
    static constexpr float kFastHealRate = 1.2f;  // [Units: life/s] below 20
    static constexpr float kRepairRate = 9.0f;    // [Units: life/s] at the fuel station
    static constexpr float kRepairPrice = 30.0f;  // [Units: money/s] at the fuel station
    static constexpr float kWaterDamage = 100.0f;
    static constexpr float kRestartMoney = 1000.0f;
    static constexpr float kWreckBrake = 1.0f;  // share of the brake a wreck stops with
    static constexpr glm::vec3 kSpawnPosition{-68.3f, 1.7f, -1244.6f};
    static constexpr glm::vec3 kSpawnEuler{0.0f, 35.8f, 0.0f};  // [Units: degrees]
    static constexpr int kUpdateOrder = update_order::kCarLife;

    static float health;  // 0..100; the frame's update clamps it to -1..100 before healing

    engine::Handle<engine::GameObject> life_line;  // its horizontal scale shows life
    engine::Handle<engine::GameObject> UI_game;
    engine::Handle<engine::GameObject> UI_garage;
    engine::Handle<engine::GameObject> UI_gameover;
    engine::Handle<engine::GameObject> destroy_effect;  // shown while the game is over
    engine::Handle<engine::GameObject> menugarage1;     // carries the garage screen
    bool remont = false;                                // repairing at the fuel station
    glm::vec4 blackcolor{0.2f, 0.2f, 0.2f, 1.0f};       // paint the restart gives back

    static void describe(engine::ClassBuilder<car_live>& c);

    // Life lost to an impact at `relative_speed` [Units: m/s].
    static float damage_for_speed(float relative_speed);
    // Life after one frame of `dt` seconds of self-healing.
    static float heal(float life, float dt);

    void start();
    void fixed_update();
    void update();
    void on_trigger_enter(engine::Collider& other);
    void on_trigger_exit(engine::Collider& other);
    void on_collision_enter(const engine::Collision& hit);

    // Triggers, by the other collider's tag.
    void enter_trigger(std::string_view other_tag);
    void exit_trigger(std::string_view other_tag);
    // A touch with `other` at `relative_speed`: charged as part of its contact.
    void impact(const engine::Collider& other, float relative_speed);

    void button_restart();

    // What took life last; the game-over summary names it.
    enum class Loss { none, water, crash, pedestrian };
    Loss last_loss() const { return last_loss_; }

private:
    menugarage* garage_screen() const;
    engine::VehicleController* vehicle() const;

    float own_unattended_brake_ = 0.0f;  // the car's, given back by the restart
    Loss last_loss_ = Loss::none;
    ImpactContacts contacts_;
    std::vector<engine::Collider*> touching_;  // reused each step
};

}  // namespace game
