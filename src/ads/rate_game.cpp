/*
 * Two flags gate the prompt: the open call acts only while rate_ready is set and rate_saved is
 * not. update() counts the timer down and raises rate_ready; each closing call hides the panel and
 * lowers it again. Only the "later" path refills the timer, while the other two store the key that
 * start() looks for.
 */
#include "ads/rate_game.h"

#include "economy/pref_keys.h"
#include "platform/core/game_object.h"
#include "platform/core/world.h"
#include "platform/os/open_url.h"
#include "platform/prefs/pref_store.h"
#include "platform/settings/settings.h"

namespace game {

void RateGame::describe(engine::ClassBuilder<RateGame>& c) {
    c.field("rate_saved", &RateGame::rate_saved)
        .field("rate_ready", &RateGame::rate_ready)
        .field("rate_first_timer", &RateGame::rate_first_timer)
        .field("Panel_Rate", &RateGame::Panel_Rate)
        .operation("RateOpenPanel_randomChance", &RateGame::RateOpenPanel_randomChance)
        .operation("RateClosePanel_Later", &RateGame::RateClosePanel_Later)
        .operation("RateClosePanel_Off", &RateGame::RateClosePanel_Off)
        .operation("RateAndReview", &RateGame::RateAndReview);
}

void RateGame::hide_panel() {
    if (Panel_Rate) Panel_Rate->set_active(false);
}

void RateGame::start() {
    // Only the key's presence counts, not the number stored under it.
    rate_saved = world().prefs().has_key(pref_keys::kSaveRate);
    hide_panel();
}

void RateGame::update() {
    if (rate_saved || rate_ready) return;
    if (rate_first_timer >= 0.0f) rate_first_timer -= world().time().delta_time;
    if (rate_first_timer < 0.0f) rate_ready = true;
}

void RateGame::RateOpenPanel_randomChance() {
    if (!rate_ready || rate_saved) return;
    // 24 of the 100 values open the panel. A losing draw leaves rate_ready set, so the next call
    // draws again without a new wait.
    if (world().random().range(0, 100) >= kOpenFrom && Panel_Rate) Panel_Rate->set_active(true);
}

void RateGame::RateClosePanel_Later() {
    hide_panel();
    // Must drop along with the refill: update() returns early while it is set, and the timer would
    // never run.
    rate_ready = false;
    rate_first_timer = kLaterWait;
}

void RateGame::RateClosePanel_Off() {
    hide_panel();
    rate_saved = true;
    rate_ready = false;
    world().prefs().set_float(pref_keys::kSaveRate, 1.0f);
}

void RateGame::RateAndReview() {
    const engine::Settings& settings = world().service<engine::RunSettings>().values;
    engine::open_url(settings.store_page_url, settings.open_url_hosts);
    world().prefs().set_float(pref_keys::kSaveRate, 1.0f);
    hide_panel();
    rate_saved = true;
    rate_ready = false;
}

}  // namespace game
