/*
 * Ties the garage together: it owns the fields the scene fills in and the helpers for screen,
 * showroom, panels, purchases and labels, which work on those fields by reference. start() loads
 * stored progress and applies it to the car; update() refreshes the balances and the showroom in
 * both screens, but price rows and panels only in the garage. Button presses are forwarded to the
 * helper concerned, and this class adds the ad requests on leaving, pausing and buying.
 */
#include "economy/menugarage.h"

#include "economy/buy_effect.h"
#include "economy/pref_keys.h"
#include "platform/core/shared_values.h"
#include "platform/core/world.h"
#include "platform/prefs/pref_store.h"
#include "platform/ui/ui_components.h"
#include "shared/ad_request.h"
#include "shared/value_groups.h"

namespace game {

// The levels are static, so one copy serves the whole program and outlives a single garage object.
// start() overwrites them from the store. They are floats holding whole numbers, which lets the
// helpers compare them exactly with a level converted from int.
float menugarage::EngineLvl = 0.0f;
float menugarage::TransLvl = 0.0f;
float menugarage::WheelLvl = 0.0f;
// Being static, this flag could still be set from an earlier garage object; panels_.start() clears
// it, so a new scene does not begin with the prompt up and purchases blocked.
bool menugarage::nocoins = false;
// Read from the store in start() and shown by the kill meter, which follows it through a
// reference.
float menugarage::killed_zombies = 0.0f;
// The levels and the kill count are listed as progress, while the prompt flag is listed as session
// state because it describes only what is on screen now.
const engine::SharedValue garage_values[] = {
    {menugarage::EngineLvl, "menugarage::EngineLvl", value_group::kProgress},
    {menugarage::TransLvl, "menugarage::TransLvl", value_group::kProgress},
    {menugarage::WheelLvl, "menugarage::WheelLvl", value_group::kProgress},
    {menugarage::nocoins, "menugarage::nocoins", value_group::kSession},
    {menugarage::killed_zombies, "menugarage::killed_zombies", value_group::kProgress},
};

// The helpers receive references to this object's fields rather than their values, so handles
// assigned after construction are seen when a helper next uses them. For the same reason a copied
// object would have helpers still tied to the first one's fields. The click_ object is shared by
// the screen, showroom, panels and purchases, and purchases_ also gets panels_, so that a blocking
// panel stops a purchase and a failed purchase can open the prompt. Wheel sets, torques and speeds
// are listed in level order, because their position in the array is the level.
menugarage::menugarage()
    : click_(*this, click),
      screen_(*this,
              {.garage = garage,
               .pause_game = pause_game,
               .camera = camera,
               .car = car01,
               .showroom_target = cargarage,
               .mobile_control = mobileControl,
               .ui_game = ui_game,
               .ui_garage = ui_garage,
               .garage_light = garage_light,
               .day_light = Day_light_for_garage,
               .blackout = blackout},
              click_),
      showroom_({.first_view = turn_target_camera_garage,
                 .pivot = target,
                 .to_first = Button_turn_cam_left,
                 .to_second = Button_turn_cam_right,
                 .rewarded_tile = panel_rewarded,
                 .showroom_car = car01garage},
                click_),
      panels_(*this,
              {.nocoins = nocoins,
               .coins_buy = coins_buy,
               .exchange = exchange,
               .addcoins = panel_addcoins,
               .watchvideo = panel_addcoins_watchvideo,
               .exchange_panel = panel_exchange,
               .exchange_text_ok = exchange_text_ok,
               .exchange_text_no_money = exchange_text_no_money,
               .exchange_ok_button = exchange_button_ok,
               .addcoins_exchange_button = addcoins_button_exchange},
              click_),
      purchases_(*this, {.engine = EngineLvl, .trans = TransLvl, .wheels = WheelLvl},
                 {.car = car01,
                  .showroom_car = car01garage,
                  .wheel_sets = {&wheels0, &wheels1, &wheels2},
                  .showroom_wheel_sets = {&wheels0garage, &wheels1garage, &wheels2garage},
                  .paint = car01mat,
                  .torques = {&EngineTorqueLvl_0, &EngineTorqueLvl_1, &EngineTorqueLvl_2,
                              &EngineTorqueLvl_3},
                  .max_speeds = {&MaxSpeedLvl_0, &MaxSpeedLvl_1, &MaxSpeedLvl_2, &MaxSpeedLvl_3}},
                 {.engine = engine_buy_effect,
                  .trans = trans_buy_effect,
                  .wheels = wheel_buy_effect,
                  .paint = color_buy_effect},
                 action_buy_upgrade, panels_, click_),
      labels_({.money = money_text,
               .crystals = crystal_text,
               .money_menu = money_menu_text,
               .crystals_menu = crystal_menu_text,
               .kill_meter = killmeter_text,
               .killed = killed_zombies},
              {{{EngineLvl, GaragePurchases::kTopEngineLvl, panel_engine_price, engine_price_text,
                 engine_lvl_text},
                {TransLvl, GaragePurchases::kTopTransLvl, panel_trans_price, trans_price_text,
                 trans_lvl_text},
                {WheelLvl, GaragePurchases::kTopWheelLvl, panel_wheel_price, wheel_price_text,
                 wheel_lvl_text}}},
              color_price_text) {}

// Gives each member a name by which it can be reached. Instance members go through field() as
// pointers to members; the static ones use class_value(), since the address of a static member is
// an ordinary pointer with no object attached. Buttons are listed as operations. Nothing is picked
// up automatically, so a new field or button needs its own entry, and renaming a member leaves its
// string as it was.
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
        .template_field("blackout", &menugarage::blackout)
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

void menugarage::start() {
    showroom_.start();
    // The levels must be in place before apply_stored() below, which would otherwise give the car
    // the values of whatever levels were left in the statics.
    purchases_.load_levels();
    // Raised on each start, so every opening of the scene gets one exit without an ad.
    first_no_ads = true;
    // A store without the key counts as no kills.
    killed_zombies = world().prefs().get_float(pref_keys::kKilledZombies, 0.0f);
    screen_.start();
    // Lowers all three flags, so the first update() finds no panel up and the first press on an
    // upgrade is not blocked.
    panels_.start();
    purchases_.apply_stored();
}

void menugarage::update() {
    // Runs before the garage check because some of these labels belong to the drive, where money
    // and kills must stay current too.
    labels_.update_balances();
    // any_up() reads the flags and not the panel objects, so the showroom learns of a newly opened
    // panel even though panels_.update() raises it only further down.
    showroom_.update(panels_.any_up());
    // Leaving here during the drive keeps the panels as they are; a flag set meanwhile takes
    // effect at the next garage update.
    if (!screen_.update()) return;
    labels_.update_price_tags();
    panels_.update();
}

void menugarage::button_garage_enter() { screen_.open(); }

void menugarage::button_back() {
    // The prompt and the watch-video panel hold the player in the garage, and the press makes no
    // sound. The exchange panel does not count as blocking, so leaving with it open is possible.
    if (panels_.blocking()) return;
    screen_.close();
    // The first exit after the scene opens shows no ad.
    if (first_no_ads) {
        // The flag is used up by the first exit: the first press on back asks for no ad, the
        // second and later ones do until start() raises it again.
        first_no_ads = false;
    } else {
        // Asked only after close() has run, so the garage flag is down and the car has its
        // controls back by then.
        ad_request::ask_now();
    }
}

void menugarage::button_turn_cam_left() { showroom_.choose_view(true); }
void menugarage::button_turn_cam_right() { showroom_.choose_view(false); }

// The panel handlers below forward without a click of their own, because GaragePanels plays it,
// and in the refused cases deliberately not at all. A click added here would sound twice.
void menugarage::button_exchange_open() { panels_.open_exchange(); }
void menugarage::button_exchange_ok() { panels_.exchange_ok(); }
void menugarage::button_addcoins_ok() { panels_.addcoins_ok(); }
// Refusing closes every panel, including an exchange, and not only the one the button sits on.
void menugarage::button_addcoins_no() { panels_.close_all(); }
void menugarage::button_addcoins_watch() { panels_.watch(); }
void menugarage::button_addcoins_exchange() { panels_.addcoins_exchange(); }
void menugarage::button_watchvideo_open() { panels_.open_watchvideo(); }

void menugarage::button_pause() {
    // Played here because toggle_pause() makes no sound itself.
    click_.play();
    // Runs on each press, so resuming gives the ad scheduler a chance just as pausing does.
    ad_request::ask_chance();
    screen_.toggle_pause();
}

// The four upgrade buttons share one pattern: the purchase reports whether it went through and
// after_purchase() acts on that. With 0 crystals the engine button opens the prompt, gets false
// back and asks for no ad.
void menugarage::button_engine_lvl() { after_purchase(purchases_.buy_engine()); }
void menugarage::button_trans_lvl() { after_purchase(purchases_.buy_trans()); }
void menugarage::button_wheel_lvl() { after_purchase(purchases_.buy_wheels()); }
void menugarage::button_color_lvl() { after_purchase(purchases_.buy_paint()); }

// A purchase that went through gives the ad scheduler a chance of an interstitial.
void menugarage::after_purchase(bool bought) {
    if (bought) ad_request::ask_chance();
}

// Only returns a colour; the car keeps its paint and no crystal is spent. Each call still takes
// three numbers from the world's generator, so it shifts the colours that later purchases draw.
glm::vec4 menugarage::RandomColour() { return purchases_.random_colour(); }

}  // namespace game
