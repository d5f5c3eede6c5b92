#pragma once

#include <array>

#include "platform/core/class_registry.h"
#include "platform/core/component.h"
#include "platform/core/game_object.h"

namespace game {

// Picks a layout for the screen's shape once per game scene load and scales
// the garage and game panels to it.
class UI_ratio_size : public engine::Component {
public:
    enum RatioType { kNone = 0, kNormal = 1, kLong = 2, kPad = 3 };

    engine::Handle<engine::GameObject> UIgarage_panel_left;
    engine::Handle<engine::GameObject> UIgarage_panel_up;
    engine::Handle<engine::GameObject> UIgarage_panel_upgrades_buttons;
    engine::Handle<engine::GameObject> UIgarage_panel_up_coins;
    engine::Handle<engine::GameObject> UIgarage_panel_rewarded;
    engine::Handle<engine::GameObject> UIgame_panel_up;
    engine::Handle<engine::GameObject> UIgame_panel_right;
    engine::Handle<engine::GameObject> UIgame_panel_buy_car02;
    engine::Handle<engine::GameObject> UIgame_panel_buy_car03;
    engine::Handle<engine::GameObject> UIgame_panel_buy_car04;
    engine::Handle<engine::GameObject> UIgame_panel_buy_car05;
    engine::Handle<engine::GameObject> UIgame_panel_buy_car06;
    engine::Handle<engine::GameObject> UIgame_panel_rate_it;
    float display_ratio = 0.0f;  // width / height + 0.01
    float screen_height = 0.0f;  // [Units: px]
    float screen_width = 0.0f;   // [Units: px]
    int ratio_type = kNone;

    static void describe(engine::ClassBuilder<UI_ratio_size>& c);
    // The layout for a measured ratio; exactly 1.7 or 2 falls between layouts.
    static RatioType classify(float display_ratio);

    void start();
};

}  // namespace game
