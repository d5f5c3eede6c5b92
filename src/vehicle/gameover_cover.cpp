/*
 * While the gameover object is active, switches off whatever in hidden is active, frame by frame;
 * empty handles are skipped, and nothing here switches the objects back on.
 */
#include "vehicle/gameover_cover.h"

namespace game {

void gameover_cover::describe(engine::ClassBuilder<gameover_cover>& c) {
    c.field("gameover", &gameover_cover::gameover).field("hidden", &gameover_cover::hidden);
}

void gameover_cover::update() {
    const engine::GameObject* screen = gameover.get();
    if (!screen || !screen->active_self()) return;
    for (const engine::Handle<engine::GameObject>& handle : hidden) {
        engine::GameObject* under = handle.get();
        if (under && under->active_self()) under->set_active(false);
    }
}

}  // namespace game
