#pragma once

#include <array>
#include <glm/vec4.hpp>
#include <memory>

#include "economy/garage_widgets.h"
#include "platform/core/handle.h"
#include "platform/render/material.h"

namespace engine {
class Component;
class GameObject;
class VehicleController;
}  // namespace engine

namespace game {

class GaragePanels;
class buy_effect;

// The upgrade purchases: engine, transmission and wheel levels and paint,
// bought for crystals one press at a time. A level changes the car at once
// and is stored with the new balance; the levels and the paint are given to
// the car again when the scene starts.
class GaragePurchases {
public:
    static constexpr int kTopEngineLvl = 3;
    static constexpr int kTopTransLvl = 3;
    static constexpr int kTopWheelLvl = 2;
    static constexpr int kPaintPrice = 1;              // crystals, every time
    static constexpr float kShowroomHeight = -23.75f;  // showroom car after a level purchase
    // Crystals for the level above `level`.
    static constexpr int price_from(int level) { return level + 1; }

    struct Levels {
        float& engine;  // 0..3
        float& trans;   // 0..3
        float& wheels;  // 0..2
    };
    using Ref = engine::Handle<engine::GameObject>;
    struct Car {
        const Ref& car;           // carries the vehicle controller
        const Ref& showroom_car;  // the showroom copy
        // The visible wheel sets 0..2 of the car and of the showroom copy.
        std::array<const Ref*, 3> wheel_sets;
        std::array<const Ref*, 3> showroom_wheel_sets;
        const std::shared_ptr<engine::Material>& paint;
        std::array<const float*, 4> torques;     // engine torque by engine level
        std::array<const float*, 4> max_speeds;  // [Units: km/h] by transmission level
    };
    // The flash and chime of each upgrade control when a purchase goes through.
    struct Effects {
        const engine::Handle<buy_effect>& engine;
        const engine::Handle<buy_effect>& trans;
        const engine::Handle<buy_effect>& wheels;
        const engine::Handle<buy_effect>& paint;
    };

    // `host` is the garage component: its world keeps the store and draws colours.
    // `action_buy_upgrade` lives within one press; `panels` blocks purchases
    // and takes the no-crystals prompt.
    GaragePurchases(const engine::Component& host, const Levels& levels, const Car& car,
                    const Effects& effects, bool& action_buy_upgrade, GaragePanels& panels,
                    const garage_widgets::ButtonClick& click);

    // The stored levels, read before anything shows them.
    void load_levels();
    // The car as the stored levels and paint make it.
    void apply_stored();

    // One press each; true when the purchase went through.
    bool buy_engine();
    bool buy_trans();
    bool buy_wheels();
    bool buy_paint();

    // Red, green, blue drawn in that order, each uniform in [0, 1]; alpha 1.
    glm::vec4 random_colour() const;

private:
    engine::VehicleController* vehicle() const;
    // One press of a level button: `level` climbs from 0 to `top`; `apply`
    // gives the car the effect of the new level.
    template <class Apply>
    bool buy_level(float& level, int top, const char* key, const engine::Handle<buy_effect>& effect,
                   Apply apply);
    // What every purchase that goes through does besides its own effect.
    void purchase_done(const engine::Handle<buy_effect>& effect);
    void show_wheel_sets(int level) const;
    void set_wheel_models(int set) const;
    void store_paint(const glm::vec4& colour) const;
    void restore_paint() const;

    const engine::Component& host_;
    Levels levels_;
    Car car_;
    Effects effects_;
    bool& action_buy_upgrade_;
    GaragePanels& panels_;
    const garage_widgets::ButtonClick& click_;
};

}  // namespace game
