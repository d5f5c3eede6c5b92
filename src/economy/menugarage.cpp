#include "economy/menugarage.h"

#include <cmath>
#include <cstdio>

#include "control/camera_views.h"
#include "economy/buy_effect.h"
#include "economy/garage_widgets.h"
#include "economy/money.h"
#include "economy/pref_keys.h"
#include "platform/audio/audio_source.h"
#include "platform/cameras/follow_camera.h"
#include "platform/core/game_object.h"
#include "platform/core/shared_values.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/prefs/pref_store.h"
#include "platform/ui/ui_components.h"
#include "platform/vehicle/vehicle_controller.h"
#include "shared/ad_request.h"
#include "shared/value_groups.h"

namespace game {

using garage_widgets::set_active;
using garage_widgets::set_text;

float menugarage::EngineLvl = 0.0f;
float menugarage::TransLvl = 0.0f;
float menugarage::WheelLvl = 0.0f;
bool menugarage::nocoins = false;
float menugarage::killed_zombies = 0.0f;
const engine::SharedValue garage_values[] = {
    {menugarage::EngineLvl, "menugarage::EngineLvl", value_group::kProgress},
    {menugarage::TransLvl, "menugarage::TransLvl", value_group::kProgress},
    {menugarage::WheelLvl, "menugarage::WheelLvl", value_group::kProgress},
    {menugarage::nocoins, "menugarage::nocoins", value_group::kSession},
    {menugarage::killed_zombies, "menugarage::killed_zombies", value_group::kProgress},
};

namespace {

// Fixed poses of the showroom.
constexpr glm::vec3 kShowroomCarPosition{616.21f, -23.94f, -759.59f};
constexpr glm::vec3 kGarageCameraPosition{630.0f, -21.0f, -756.0f};
constexpr glm::vec3 kDriveCameraPosition{610.0f, 20.0f, -851.0f};
constexpr glm::vec3 kFirstViewPivot{612.59f, -24.67f, -757.19f};
constexpr glm::vec3 kFirstViewEuler{3.3f, -37.46f, 0.0f};
constexpr glm::vec3 kSecondViewPivot{611.0f, -25.31f, -760.14f};
constexpr glm::vec3 kSecondViewEuler{9.0f, -97.92f, 0.0f};
constexpr float kGarageDamping = 1.0f;
constexpr float kDriveDamping = 3.0f;

}  // namespace

std::string garage_number_text(float value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.7g", static_cast<double>(value));
    return buffer;
}

void menugarage::describe(engine::ClassBuilder<menugarage>& c) {
    c.field("garage", &menugarage::garage)
        .field("coins_buy", &menugarage::coins_buy)
        .field("exchange", &menugarage::exchange)
        .field("pause_game", &menugarage::pause_game)
        .field("first_no_ads", &menugarage::first_no_ads)
        .field("turn_target_camera_garage", &menugarage::turn_target_camera_garage)
        .field("action_buy_upgrade", &menugarage::action_buy_upgrade)
        .field("car01", &menugarage::car01)
        .field("car01garage", &menugarage::car01garage)
        .field("target", &menugarage::target)
        .field("cargarage", &menugarage::cargarage)
        .field("mobileControl", &menugarage::mobileControl)
        .field("wheels0", &menugarage::wheels0)
        .field("wheels1", &menugarage::wheels1)
        .field("wheels2", &menugarage::wheels2)
        .field("wheels0garage", &menugarage::wheels0garage)
        .field("wheels1garage", &menugarage::wheels1garage)
        .field("wheels2garage", &menugarage::wheels2garage)
        .field("camera", &menugarage::camera)
        .field("garage_light", &menugarage::garage_light)
        .field("Day_light_for_garage", &menugarage::Day_light_for_garage)
        .field("blackout", &menugarage::blackout)
        .field("car01mat", &menugarage::car01mat)
        .field("Button_turn_cam_left", &menugarage::Button_turn_cam_left)
        .field("Button_turn_cam_right", &menugarage::Button_turn_cam_right)
        .field("ui_game", &menugarage::ui_game)
        .field("ui_garage", &menugarage::ui_garage)
        .field("panel_addcoins", &menugarage::panel_addcoins)
        .field("panel_addcoins_watchvideo", &menugarage::panel_addcoins_watchvideo)
        .field("panel_exchange", &menugarage::panel_exchange)
        .field("panel_engine_price", &menugarage::panel_engine_price)
        .field("panel_trans_price", &menugarage::panel_trans_price)
        .field("panel_wheel_price", &menugarage::panel_wheel_price)
        .field("panel_rewarded", &menugarage::panel_rewarded)
        .field("money_text", &menugarage::money_text)
        .field("crystal_text", &menugarage::crystal_text)
        .field("money_menu_text", &menugarage::money_menu_text)
        .field("crystal_menu_text", &menugarage::crystal_menu_text)
        .field("killmeter_text", &menugarage::killmeter_text)
        .field("engine_price_text", &menugarage::engine_price_text)
        .field("engine_lvl_text", &menugarage::engine_lvl_text)
        .field("trans_price_text", &menugarage::trans_price_text)
        .field("trans_lvl_text", &menugarage::trans_lvl_text)
        .field("wheel_price_text", &menugarage::wheel_price_text)
        .field("wheel_lvl_text", &menugarage::wheel_lvl_text)
        .field("color_price_text", &menugarage::color_price_text)
        .field("exchange_text_ok", &menugarage::exchange_text_ok)
        .field("exchange_text_no_money", &menugarage::exchange_text_no_money)
        .field("exchange_button_ok", &menugarage::exchange_button_ok)
        .field("addcoins_button_exchange", &menugarage::addcoins_button_exchange)
        .field("engine_buy_effect", &menugarage::engine_buy_effect)
        .field("trans_buy_effect", &menugarage::trans_buy_effect)
        .field("wheel_buy_effect", &menugarage::wheel_buy_effect)
        .field("color_buy_effect", &menugarage::color_buy_effect)
        .field("click", &menugarage::click)
        .field("EngineTorqueLvl_0", &menugarage::EngineTorqueLvl_0)
        .field("EngineTorqueLvl_1", &menugarage::EngineTorqueLvl_1)
        .field("EngineTorqueLvl_2", &menugarage::EngineTorqueLvl_2)
        .field("EngineTorqueLvl_3", &menugarage::EngineTorqueLvl_3)
        .field("MaxSpeedLvl_0", &menugarage::MaxSpeedLvl_0)
        .field("MaxSpeedLvl_1", &menugarage::MaxSpeedLvl_1)
        .field("MaxSpeedLvl_2", &menugarage::MaxSpeedLvl_2)
        .field("MaxSpeedLvl_3", &menugarage::MaxSpeedLvl_3)
        .class_value("EngineLvl", &menugarage::EngineLvl)
        .class_value("TransLvl", &menugarage::TransLvl)
        .class_value("WheelLvl", &menugarage::WheelLvl)
        .class_value("nocoins", &menugarage::nocoins)
        .class_value("killed_zombies", &menugarage::killed_zombies)
        .operation("button_garage_enter", &menugarage::button_garage_enter)
        .operation("button_back", &menugarage::button_back)
        .operation("button_turn_cam_left", &menugarage::button_turn_cam_left)
        .operation("button_turn_cam_right", &menugarage::button_turn_cam_right)
        .operation("button_exchange_open", &menugarage::button_exchange_open)
        .operation("button_exchange_ok", &menugarage::button_exchange_ok)
        .operation("button_addcoins_ok", &menugarage::button_addcoins_ok)
        .operation("button_addcoins_no", &menugarage::button_addcoins_no)
        .operation("button_addcoins_watch", &menugarage::button_addcoins_watch)
        .operation("button_pause", &menugarage::button_pause)
        .operation("button_addcoins_exchange", &menugarage::button_addcoins_exchange)
        .operation("button_watchvideo_open", &menugarage::button_watchvideo_open)
        .operation("button_engine_lvl", &menugarage::button_engine_lvl)
        .operation("button_trans_lvl", &menugarage::button_trans_lvl)
        .operation("button_wheel_lvl", &menugarage::button_wheel_lvl)
        .operation("button_color_lvl", &menugarage::button_color_lvl);
}

engine::VehicleController* menugarage::vehicle() const {
    return car01 ? car01->get_component<engine::VehicleController>() : nullptr;
}

CamManager* menugarage::cam_manager() const {
    return camera ? camera->get_component<CamManager>() : nullptr;
}

engine::FollowCamera* menugarage::follow_camera() const {
    if (CamManager* manager = cam_manager(); manager && manager->cameraScript) {
        return manager->cameraScript.get();
    }
    return camera ? camera->get_component<engine::FollowCamera>() : nullptr;
}

void menugarage::play_click() {
    if (auto* source = get_component<engine::AudioSource>()) {
        source->clip = click;
        source->play();
    }
}

void menugarage::show_blackout() {
    if (!blackout.empty()) world().instantiate(blackout, glm::vec3(0.0f), glm::quat(1, 0, 0, 0));
}

void menugarage::set_camera_mask(int mask) {
    if (camera) camera->culling_mask = mask;
}

void menugarage::set_follow_damping(float damping) {
    if (engine::FollowCamera* follow = follow_camera()) follow->rotation_damping = damping;
}

void menugarage::start() {
    engine::PrefStore& prefs = world().prefs();
    turn_target_camera_garage = true;
    EngineLvl = prefs.get_float(pref_keys::kEngineLevel, 0.0f);
    TransLvl = prefs.get_float(pref_keys::kTransLevel, 0.0f);
    WheelLvl = prefs.get_float(pref_keys::kWheelLevel, 0.0f);
    garage = true;
    first_no_ads = true;
    set_camera_mask(kGarageLayers);
    set_active(Day_light_for_garage, true);
    set_follow_damping(kGarageDamping);
    killed_zombies = prefs.get_float(pref_keys::kKilledZombies, 0.0f);
    set_active(garage_light, false);
    set_active(panel_addcoins, false);
    set_active(panel_exchange, false);
    set_active(panel_addcoins_watchvideo, false);
    nocoins = false;
    coins_buy = false;
    exchange = false;
    pause_game = false;
    if (car01garage) car01garage->transform().set_local_position(kShowroomCarPosition);
    show_blackout();
    if (camera) camera->transform().set_local_position(kGarageCameraPosition);

    engine::VehicleController* car = vehicle();
    if (car) {
        const float torques[] = {EngineTorqueLvl_0, EngineTorqueLvl_1, EngineTorqueLvl_2,
                                 EngineTorqueLvl_3};
        const float speeds[] = {MaxSpeedLvl_0, MaxSpeedLvl_1, MaxSpeedLvl_2, MaxSpeedLvl_3};
        for (int level = 0; level <= kTopEngineLvl; ++level) {
            if (EngineLvl == static_cast<float>(level)) car->engine_torque = torques[level];
        }
        for (int level = 0; level <= kTopTransLvl; ++level) {
            if (TransLvl == static_cast<float>(level)) car->max_speed = speeds[level];
        }
    }
    for (int level = 0; level <= kTopWheelLvl; ++level) {
        if (WheelLvl != static_cast<float>(level)) continue;
        if (car) car->use_wheel_set(level);
        show_wheel_sets(level);
    }
    restore_paint();
    exchange_ok_look_.bind(exchange_button_ok);
    addcoins_exchange_look_.bind(addcoins_button_exchange);
}

void menugarage::update_labels() {
    const ShownLabels now{std::floor(money::money1), money::crystal1, killed_zombies};
    if (shown_labels_ && shown_labels_->money == now.money &&
        shown_labels_->crystals == now.crystals && shown_labels_->killed == now.killed) {
        return;
    }
    shown_labels_ = now;
    const std::string money_now = garage_number_text(std::floor(money::money1));
    const std::string crystals_now = garage_number_text(money::crystal1);
    set_text(money_text, money_now);
    set_text(crystal_text, crystals_now);
    set_text(money_menu_text, "x " + money_now);
    set_text(crystal_menu_text, "x " + crystals_now);
    set_text(killmeter_text, "  Zombie killed: " + garage_number_text(killed_zombies));
}

void menugarage::update_view_buttons() {
    const bool panel_up = nocoins || coins_buy || exchange;
    set_active(panel_rewarded, !panel_up);
    if (panel_up) {
        set_active(Button_turn_cam_left, false);
        set_active(Button_turn_cam_right, false);
        return;
    }
    const bool first = turn_target_camera_garage;
    if (target) {
        target->transform().set_local_position(first ? kFirstViewPivot : kSecondViewPivot);
        target->transform().set_euler(first ? kFirstViewEuler : kSecondViewEuler);
    }
    set_active(Button_turn_cam_left, !first);
    set_active(Button_turn_cam_right, first);
}

void menugarage::update_price_tags() {
    // Level k (below the top) costs k + 1 crystals for the next one.
    auto row = [](float level, int top, const engine::Handle<engine::GameObject>& tag,
                  const engine::Handle<engine::UIText>& price,
                  const engine::Handle<engine::UIText>& level_text) {
        for (int k = 0; k <= top; ++k) {
            if (level != static_cast<float>(k)) continue;
            set_active(tag, k < top);
            if (k < top) set_text(price, std::to_string(k + 1));
            set_text(level_text, std::to_string(k));
        }
    };
    row(EngineLvl, kTopEngineLvl, panel_engine_price, engine_price_text, engine_lvl_text);
    row(TransLvl, kTopTransLvl, panel_trans_price, trans_price_text, trans_lvl_text);
    row(WheelLvl, kTopWheelLvl, panel_wheel_price, wheel_price_text, wheel_lvl_text);
    set_text(color_price_text, "1");
}

void menugarage::update() {
    update_labels();
    update_view_buttons();
    if (!garage) {
        set_active(ui_garage, false);
        set_active(ui_game, true);
        set_active(garage_light, false);
        return;
    }
    set_active(garage_light, true);
    set_active(ui_garage, true);
    set_active(ui_game, false);
    pause_game = false;
    world().time().time_scale = 1.0f;
    if (CamManager* manager = cam_manager()) {
        manager->cameraChangeCount = CamManager::kFollowView;
        manager->set_enabled(true);
        manager->target = cargarage;
    }
    if (engine::VehicleController* car = vehicle()) {
        car->control = false;
        car->use_on_screen_controls = false;
    }
    set_active(mobileControl, false);
    update_price_tags();
    update_panels();
}

void menugarage::button_garage_enter() {
    play_click();
    garage = true;
    if (camera) camera->transform().set_local_position(kGarageCameraPosition);
    show_blackout();
    set_camera_mask(kGarageLayers);
    set_follow_damping(kGarageDamping);
    set_active(Day_light_for_garage, true);
}

void menugarage::button_back() {
    if (nocoins || coins_buy) return;
    play_click();
    show_blackout();
    if (camera) camera->transform().set_local_position(kDriveCameraPosition);
    if (engine::VehicleController* car = vehicle()) {
        car->control = true;
        car->use_on_screen_controls = true;
    }
    if (CamManager* manager = cam_manager()) {
        manager->set_enabled(true);
        manager->target = car01;
    }
    garage = false;
    set_active(mobileControl, true);
    if (first_no_ads) {
        first_no_ads = false;
    } else {
        ad_request::ask_now();
    }
    set_camera_mask(kDriveLayers);
    set_active(Day_light_for_garage, false);
    set_follow_damping(kDriveDamping);
}

void menugarage::button_turn_cam_left() {
    play_click();
    turn_target_camera_garage = true;
}

void menugarage::button_turn_cam_right() {
    play_click();
    turn_target_camera_garage = false;
}

void menugarage::button_pause() {
    play_click();
    ad_request::ask_chance();
    world().time().time_scale = pause_game ? 1.0f : 0.0f;
    pause_game = !pause_game;
}

}  // namespace game
