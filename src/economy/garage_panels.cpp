/*
 * Runs the garage's three panels from three flags that the owner holds and this class changes by
 * reference. Most button handlers only set or clear flags, and update() then raises the matching
 * panel and lowers the other two. With no flag set update() touches nothing, so a handler that
 * closes a panel for good has to hide the object itself.
 */
#include "economy/garage_panels.h"

#include "economy/money.h"
#include "economy/pref_keys.h"
#include "platform/core/world.h"
#include "platform/prefs/pref_store.h"

namespace game {

using garage_widgets::set_active;
using garage_widgets::set_text;

GaragePanels::GaragePanels(const engine::Component& host, const Panels& panels,
                           const garage_widgets::ButtonClick& click)
    : host_(host), panels_(panels), click_(click) {}

bool GaragePanels::exchange_affordable() { return money::money1 >= kExchangeMoney; }

void GaragePanels::start() {
    set_active(panels_.addcoins, false);
    set_active(panels_.exchange_panel, false);
    set_active(panels_.watchvideo, false);
    panels_.nocoins = false;
    panels_.coins_buy = false;
    panels_.exchange = false;
    exchange_ok_look_.bind(panels_.exchange_ok_button);
    addcoins_exchange_look_.bind(panels_.addcoins_exchange_button);
}

void GaragePanels::update() {
    if (panels_.nocoins) {
        set_active(panels_.addcoins, true);
        set_active(panels_.exchange_panel, false);
        set_active(panels_.watchvideo, false);
        addcoins_exchange_look_.show_available(exchange_affordable());
    }
    if (panels_.coins_buy) {
        set_active(panels_.watchvideo, true);
        set_active(panels_.addcoins, false);
        set_active(panels_.exchange_panel, false);
    }
    // Tested last, so it wins: with nocoins and exchange both set, the prompt is raised above and
    // lowered again within the same call.
    if (panels_.exchange) {
        set_active(panels_.exchange_panel, true);
        set_active(panels_.addcoins, false);
        set_active(panels_.watchvideo, false);
        const bool enough = exchange_affordable();
        set_text(panels_.exchange_text_ok, enough ? "OK" : "");
        set_text(panels_.exchange_text_no_money, enough ? "" : "no money");
        exchange_ok_look_.show_available(enough);
    }
}

void GaragePanels::open_exchange() {
    click_.play();
    panels_.exchange = true;
}

void GaragePanels::exchange_ok() {
    // The press is tested again here because the button only looks unavailable. Exactly 1000 money
    // is enough: it leaves 0 and adds one crystal.
    if (!exchange_affordable()) return;
    click_.play();
    money::money1 -= kExchangeMoney;
    money::crystal1 += 1.0f;
    engine::PrefStore& prefs = host_.world().prefs();
    // Both balances are stored together, so the stored money and crystals describe the same
    // exchange.
    prefs.set_float(pref_keys::kMoney, money::money1);
    prefs.set_float(pref_keys::kCrystal, money::crystal1);
    // Clearing the flag alone would leave the panel on screen, since update() lowers a panel only
    // while raising another.
    set_active(panels_.exchange_panel, false);
    panels_.exchange = false;
}

void GaragePanels::addcoins_ok() {
    click_.play();
    // One flag rises as the other falls, so blocking() stays true and no purchase slips in while
    // the panels change over.
    panels_.coins_buy = true;
    panels_.nocoins = false;
}

void GaragePanels::addcoins_exchange() {
    // Like the exchange's own OK: without the money it does nothing, silently.
    if (!exchange_affordable()) return;
    click_.play();
    panels_.nocoins = false;
    panels_.exchange = true;
}

void GaragePanels::open_watchvideo() {
    click_.play();
    panels_.coins_buy = true;
    panels_.nocoins = false;
    // The watch-video panel replaces whichever panel was up; an exchange left
    // set under it would keep covering it.
    panels_.exchange = false;
}

void GaragePanels::close_all() {
    click_.play();
    panels_.coins_buy = false;
    panels_.nocoins = false;
    panels_.exchange = false;
    // All three are hidden directly, because with every flag down update() will not do it.
    set_active(panels_.addcoins, false);
    set_active(panels_.watchvideo, false);
    set_active(panels_.exchange_panel, false);
}

void GaragePanels::watch() { click_.play(); }

}  // namespace game
