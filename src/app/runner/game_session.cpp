#include "app/runner/game_session.h"

#include <SDL.h>

#include <fstream>

#include "app/catalog/game_classes.h"
#include "platform/core/log.h"
#include "platform/physics/physics_world.h"
#include "platform/platform_classes.h"
#include "platform/render/visibility.h"

namespace game {
namespace {

engine::ClassRegistry& with_game_classes(engine::ClassRegistry& registry) {
    register_game_classes(registry);
    return registry;
}

}  // namespace

std::vector<std::filesystem::path> GameSession::scene_list(
    const std::filesystem::path& content_dir) {
    const std::filesystem::path list_file = content_dir / "scenes" / "list.json";
    std::vector<std::filesystem::path> scenes;
    std::ifstream in(list_file);
    nlohmann::json list = nlohmann::json::parse(in, nullptr, false);
    if (!list.is_array()) {
        engine::log::write(list_file.string() + ": expected a list of scene file names");
        return scenes;
    }
    for (const auto& name : list) {
        if (name.is_string()) scenes.push_back(content_dir / "scenes" / name.get<std::string>());
    }
    return scenes;
}

GameSession::GameSession(const Config& config)
    : prefs_(config.data_dir),
      loader_(scene_list(config.content_dir), config.content_dir / "templates"),
      world_(with_game_classes(registry_), config.seed) {
    engine::install_platform_assets(world_.assets(), config.content_dir, config.muted);
    world_.set_prefs(&prefs_);
    world_.set_input(&input_);
    world_.set_content(&loader_);
    world_.screen() = config.screen;
    world_.phases().join(engine::FramePhase::input, "ui",
                         [this](float) { ui_.process_pointers(world_); });
    engine::PhysicsWorld::install(world_);
    // Without a window nothing draws; renderers whose visibility someone
    // reads still learn what a camera would see.
    render_task_ = world_.phases().join(engine::FramePhase::render, "visibility", [this](float) {
        engine::update_watched_visibility(world_);
    });
}

void GameSession::draw_with(std::function<void()> draw) {
    world_.phases().leave(render_task_);
    render_task_ = world_.phases().join(engine::FramePhase::render, "drawing",
                                        [draw = std::move(draw)](float) { draw(); });
}

bool GameSession::start(int scene) { return loader_.load_scene(world_, scene); }

std::filesystem::path default_data_dir() {
    // SDL picks the platform's per-user data folder and creates it.
    char* path = SDL_GetPrefPath("garage-drive", "garage-drive");
    if (!path) {
        engine::log::write(std::string("No user data folder (") + SDL_GetError() +
                           "); saving progress in ./save");
        return "save";
    }
    std::filesystem::path folder(path);
    SDL_free(path);
    return folder;
}

}  // namespace game
