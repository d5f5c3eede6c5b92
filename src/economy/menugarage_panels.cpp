// The garage's three panels: the no-crystals prompt, the watch-video panel and
// the money-for-crystals exchange, with the controls that open and close them.
#include "economy/garage_widgets.h"
#include "economy/menugarage.h"
#include "economy/money.h"
#include "economy/pref_keys.h"
#include "platform/core/world.h"
#include "platform/prefs/pref_store.h"

namespace game {

using garage_widgets::set_active;
using garage_widgets::set_text;

bool menugarage::exchange_affordable() const { return money::money1 >= kExchangeMoney; }

void menugarage::update_panels() {
    // A later flag overrides an earlier one; with none set the panels stay as they are.
    if (nocoins) {
        set_active(panel_addcoins, true);
        set_active(panel_exchange, false);
        set_active(panel_addcoins_watchvideo, false);
        addcoins_exchange_look_.show_available(exchange_affordable());
    }
    if (coins_buy) {
        set_active(panel_addcoins_watchvideo, true);
        set_active(panel_addcoins, false);
        set_active(panel_exchange, false);
    }
    if (exchange) {
        set_active(panel_exchange, true);
        set_active(panel_addcoins, false);
        set_active(panel_addcoins_watchvideo, false);
        const bool enough = exchange_affordable();
        set_text(exchange_text_ok, enough ? "OK" : "");
        set_text(exchange_text_no_money, enough ? "" : "no money");
        exchange_ok_look_.show_available(enough);
    }
}

void menugarage::button_exchange_open() {
    play_click();
    exchange = true;
}

void menugarage::button_exchange_ok() {
    if (!exchange_affordable()) return;
    play_click();
    money::money1 -= kExchangeMoney;
    money::crystal1 += 1.0f;
    world().prefs().set_float(pref_keys::kMoney, money::money1);
    world().prefs().set_float(pref_keys::kCrystal, money::crystal1);
    set_active(panel_exchange, false);
    exchange = false;
}

void menugarage::button_addcoins_ok() {
    play_click();
    coins_buy = true;
    nocoins = false;
}

void menugarage::button_addcoins_exchange() {
    // Like the exchange's own OK: without the money it does nothing, silently.
    if (!exchange_affordable()) return;
    play_click();
    nocoins = false;
    exchange = true;
}

void menugarage::button_watchvideo_open() {
    play_click();
    coins_buy = true;
    nocoins = false;
    // The watch-video panel replaces whichever panel was up; an exchange left
    // set under it would keep covering it.
    exchange = false;
}

void menugarage::button_addcoins_no() {
    play_click();
    coins_buy = false;
    nocoins = false;
    exchange = false;
    set_active(panel_addcoins, false);
    set_active(panel_addcoins_watchvideo, false);
    set_active(panel_exchange, false);
}

void menugarage::button_addcoins_watch() { play_click(); }

}  // namespace game
