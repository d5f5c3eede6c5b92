#pragma once

#include <memory>

#include "platform/core/class_registry.h"
#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/render/material.h"

namespace game {

// The garage screen. For now it holds the levels and the tuning the car's
// restart reads back; the screen itself joins this class later.
class menugarage : public engine::Component {
public:
    // Class-wide, shared with the purchases and the car's restart.
    static float EngineLvl;       // 0..3
    static float TransLvl;        // 0..3
    static float WheelLvl;        // 0..2
    static float killed_zombies;  // shown by the kill meter

    bool garage = false;  // the garage screen is open

    // Engine torque and top speed by engine and transmission level.
    float EngineTorqueLvl_0 = 0.0f;
    float EngineTorqueLvl_1 = 0.0f;
    float EngineTorqueLvl_2 = 0.0f;
    float EngineTorqueLvl_3 = 0.0f;
    float MaxSpeedLvl_0 = 0.0f;  // [Units: km/h]
    float MaxSpeedLvl_1 = 0.0f;  // [Units: km/h]
    float MaxSpeedLvl_2 = 0.0f;  // [Units: km/h]
    float MaxSpeedLvl_3 = 0.0f;  // [Units: km/h]

    // The three visible wheel sets of the player's car and of the showroom car.
    engine::Handle<engine::GameObject> wheels0, wheels1, wheels2;
    engine::Handle<engine::GameObject> wheels0garage, wheels1garage, wheels2garage;

    std::shared_ptr<engine::Material> car01mat;  // the car's paint

    static void describe(engine::ClassBuilder<menugarage>& c);
};

}  // namespace game
