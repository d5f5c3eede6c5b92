#include "app/runner/game_session.h"

#include <SDL.h>

#include <fstream>

#include "app/catalog/game_classes.h"
#include "platform/ads/ad_networks.h"
#include "platform/between_frames.h"
#include "platform/core/log.h"
#include "platform/net/http_get.h"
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
    engine::install_platform_assets(world_.assets(), config.content_dir, config.headless);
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
    configure_services(world_, config);
}

void GameSession::configure_services(engine::World& world, const Config& config) {
    const engine::Settings& s = config.settings;
    world.service<engine::RunSettings>().values = s;
    engine::NetConfig net;
    net.connect_timeout = s.net_connect_timeout;
    net.total_timeout = s.net_total_timeout;
    net.ca_file = s.net_ca_file;
    net.offline_until = s.network_offline_seconds < 0.0f ? -1.0 : s.network_offline_seconds;
    world.service<engine::Net>().configure(net);
    auto& ads = world.service<engine::AdNetworks>();
    ads.configure({s.ads_fill_rate, s.ads_load_seconds, s.ads_init_seconds, s.ads_init_fails,
                   s.ads_show_seconds});
    ads.overlay().set_auto_close(config.headless);
}

void GameSession::run_frame(float delta_seconds) {
    engine::run_between_frames(world_);
    if (world_.service<engine::AdNetworks>().overlay().take_pointers(input_, world_.screen())) {
        ui_.cancel_all(input_);
    }
    world_.run_frame(delta_seconds);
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
