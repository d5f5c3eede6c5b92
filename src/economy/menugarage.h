#pragma once

#include <glm/glm.hpp>
#include <memory>
#include <string>

#include "economy/garage_labels.h"
#include "economy/garage_panels.h"
#include "economy/garage_purchases.h"
#include "economy/garage_screen.h"
#include "economy/garage_widgets.h"
#include "economy/showroom_camera.h"
#include "platform/audio/audio_clip.h"
#include "platform/core/class_registry.h"
#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/render/camera.h"
#include "platform/render/material.h"

namespace engine {
class UIText;
}  // namespace engine

namespace game {

class buy_effect;

// The garage screen: the showroom, its interface and panels, the upgrade
// purchases, and outside the garage the in-game balances and the pause button.
// The component holds what the scene sets and other components read; the work
// is done by its parts: the screen shown (garage_screen), the showroom's views
// (showroom_camera), the panels (garage_panels), the purchases
// (garage_purchases) and the labels (garage_labels).
class menugarage : public engine::Component {
public:
    static constexpr int kGarageLayers = GarageScreen::kGarageLayers;
    static constexpr int kDriveLayers = GarageScreen::kDriveLayers;

    // Class-wide, shared with the purchases and the car's restart.
    static float EngineLvl;       // 0..3
    static float TransLvl;        // 0..3
    static float WheelLvl;        // 0..2
    static bool nocoins;          // the no-crystals prompt is up
    static float killed_zombies;  // shown by the kill meter

    bool garage = false;     // the garage screen is open
    bool coins_buy = false;  // the watch-video panel is up
    bool exchange = false;   // the exchange panel is up
    bool pause_game = false;
    bool first_no_ads = false;  // no exit since the first frame: the first exit shows no ad
    bool turn_target_camera_garage = false;  // true: first garage view, false: second
    bool action_buy_upgrade = false;         // lives within one purchase press

    engine::Handle<engine::GameObject> car01;        // carries the vehicle controller
    engine::Handle<engine::GameObject> car01garage;  // the showroom copy
    engine::Handle<engine::GameObject> target;       // garage camera pivot
    engine::Handle<engine::GameObject> cargarage;    // what CamManager follows in the garage
    engine::Handle<engine::GameObject> mobileControl;

    // The three visible wheel sets of the player's car and of the showroom car.
    engine::Handle<engine::GameObject> wheels0, wheels1, wheels2;
    engine::Handle<engine::GameObject> wheels0garage, wheels1garage, wheels2garage;

    engine::Handle<engine::Camera> camera;  // its object carries CamManager and the follow camera
    engine::Handle<engine::GameObject> garage_light, Day_light_for_garage;
    std::string blackout = "blackout";           // template of the fading black overlay
    std::shared_ptr<engine::Material> car01mat;  // the car's paint
    engine::Handle<engine::GameObject> Button_turn_cam_left, Button_turn_cam_right;
    engine::Handle<engine::GameObject> ui_game, ui_garage;
    engine::Handle<engine::GameObject> panel_addcoins, panel_addcoins_watchvideo, panel_exchange;
    engine::Handle<engine::GameObject> panel_engine_price, panel_trans_price, panel_wheel_price;
    // The "+1" tile; hidden, like the view buttons, while a panel is up.
    engine::Handle<engine::GameObject> panel_rewarded;

    engine::Handle<engine::UIText> money_text, crystal_text;
    engine::Handle<engine::UIText> money_menu_text, crystal_menu_text;
    engine::Handle<engine::UIText> killmeter_text;
    engine::Handle<engine::UIText> engine_price_text, engine_lvl_text;
    engine::Handle<engine::UIText> trans_price_text, trans_lvl_text;
    engine::Handle<engine::UIText> wheel_price_text, wheel_lvl_text;
    engine::Handle<engine::UIText> color_price_text;
    engine::Handle<engine::UIText> exchange_text_ok, exchange_text_no_money;
    // The exchange panel's OK and the no-crystals prompt's exchange offer;
    // both look unavailable while the money does not pay for a crystal.
    engine::Handle<engine::GameObject> exchange_button_ok, addcoins_button_exchange;
    // The flash and chime of each upgrade control when a purchase goes through.
    engine::Handle<buy_effect> engine_buy_effect, trans_buy_effect, wheel_buy_effect,
        color_buy_effect;

    std::shared_ptr<engine::AudioClip> click;

    // Engine torque and top speed by engine and transmission level.
    float EngineTorqueLvl_0 = 0.0f;
    float EngineTorqueLvl_1 = 0.0f;
    float EngineTorqueLvl_2 = 0.0f;
    float EngineTorqueLvl_3 = 0.0f;
    float MaxSpeedLvl_0 = 0.0f;  // [Units: km/h]
    float MaxSpeedLvl_1 = 0.0f;  // [Units: km/h]
    float MaxSpeedLvl_2 = 0.0f;  // [Units: km/h]
    float MaxSpeedLvl_3 = 0.0f;  // [Units: km/h]

    menugarage();

    static void describe(engine::ClassBuilder<menugarage>& c);

    void start();
    void update();

    void button_garage_enter();
    void button_back();
    void button_turn_cam_left();
    void button_turn_cam_right();
    void button_exchange_open();
    void button_exchange_ok();
    void button_addcoins_ok();
    void button_addcoins_no();
    void button_addcoins_watch();
    void button_pause();
    // The no-crystals prompt's other way out: the exchange panel, when the
    // money pays for a crystal.
    void button_addcoins_exchange();
    // The "+1" tile: the watch-video panel, from the garage at any time.
    void button_watchvideo_open();

    // Upgrade purchases: one level (or one paint job) per press, for crystals.
    void button_engine_lvl();
    void button_trans_lvl();
    void button_wheel_lvl();
    void button_color_lvl();

    // Red, green, blue drawn in that order, each uniform in [0, 1]; alpha 1.
    glm::vec4 RandomColour();

private:
    void after_purchase(bool bought);

    // Declared after every field they refer to, and in the order they need
    // each other: the purchases ask the panels.
    garage_widgets::ButtonClick click_;
    GarageScreen screen_;
    ShowroomCamera showroom_;
    GaragePanels panels_;
    GaragePurchases purchases_;
    GarageLabels labels_;
};

}  // namespace game
