/*
 * A press turns a count of 1 back to 0 and otherwise raises it by one, and asks for an ad chance
 * either way. The count alone is the state: update applies it to the sirena object every frame.
 */
#include "vehicle/migalka.h"

#include "platform/core/game_object.h"
#include "shared/ad_request.h"

namespace game {

void Migalka::describe(engine::ClassBuilder<Migalka>& c) {
    c.field("sirena", &Migalka::sirena).field("migalkaChangeCount", &Migalka::migalkaChangeCount);
    c.operation("button_migalka", &Migalka::button_migalka);
}

void Migalka::start() {
    if (sirena) sirena->set_active(false);
}

void Migalka::update() {
    if (!sirena) return;
    if (migalkaChangeCount == 1) sirena->set_active(true);
    if (migalkaChangeCount == 0) sirena->set_active(false);
}

void Migalka::button_migalka() {
    if (migalkaChangeCount + 1 == 2) {
        migalkaChangeCount = 0;
    } else {
        ++migalkaChangeCount;
    }
    ad_request::ask_chance();
}

}  // namespace game
