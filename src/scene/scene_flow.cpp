/*
 * Leads from the opening scene to the loading scene, where a coroutine loads the game scene
 * asynchronously and waits for it.
 */
#include "scene/scene_flow.h"

#include "platform/core/world.h"

namespace game {

void play::describe(engine::ClassBuilder<play>& c) { c.operation("On_play", &play::On_play); }

void play::On_play() { world().load_scene(kLoadingScene); }

void loadlevel::start() { start_routine(load_game_scene()); }

engine::Routine loadlevel::load_game_scene() {
    const auto loading = world().load_scene_async(kGameScene);
    co_await *loading;
}

}  // namespace game
