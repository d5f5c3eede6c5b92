/*
 * Assembles one run of the game and steps it frame by frame. The constructor fills the class
 * registry, reads the scene list, builds the world and then joins the session's own tasks to the
 * world's frame phases; after that run_frame only has to run the world. Scenes and templates asked
 * for during play go through WatchedContent, which passes them to the loader and counts refusals.
 * The tasks hold a pointer to the session, so it must stay at one address for as long as its world
 * runs.
 */
#include "app/runner/game_session.h"

#include <cstdlib>

#include "app/catalog/game_classes.h"
#include "platform/ads/ad_networks.h"
#include "platform/between_frames.h"
#include "platform/core/json_input.h"
#include "platform/core/log.h"
#include "platform/core/shared_values.h"
#include "platform/nav/nav_mesh.h"
#include "platform/net/http_get.h"
#include "platform/os/paths.h"
#include "platform/os/read_file.h"
#include "platform/physics/physics_world.h"
#include "platform/platform_classes.h"
#include "platform/render/visibility.h"

namespace game {
namespace {

// Returns the registry it was given so that the filling can happen inside the constructor's
// initializer list, before world_ receives it. That relies on registry_ being declared ahead of
// world_.
engine::ClassRegistry& with_game_classes(engine::ClassRegistry& registry) {
    register_game_classes(registry);
    return registry;
}

}  // namespace

// An empty result means the list was refused, for a file that lists no scenes is refused as well.
// A caller never gets part of a list.
std::vector<std::filesystem::path> GameSession::scene_list(
    const std::filesystem::path& content_dir) {
    const std::filesystem::path list_file = content_dir / "scenes" / "list.json";
    const auto refuse = [&](const std::string& why) {
        engine::log::write(list_file.string() + ": " + why + "; the scene list is refused");
        return std::vector<std::filesystem::path>();
    };
    // The size passed is 1 << 20, or 1,048,576 bytes.
    const engine::FileRead read = engine::read_file(list_file, std::size_t{1} << 20);
    if (read.status != engine::FileRead::Status::kOk)
        return refuse("cannot read it (" + read.error + ")");
    const auto parsed = engine::parse_json<nlohmann::json>(read.text);
    if (!parsed.document) return refuse(parsed.error);
    const nlohmann::json& list = *parsed.document;
    if (!list.is_array()) return refuse("expected a list of scene file names");
    if (list.empty()) return refuse("it names no scenes");
    std::vector<std::filesystem::path> scenes;
    // Scenes are addressed by position, so skipping an entry would renumber every one after it.
    for (std::size_t i = 0; i < list.size(); ++i) {
        // The type test has to come first: get_ref to a string throws on a JSON value of another
        // type.
        if (!list[i].is_string() ||
            !engine::is_plain_file_name(list[i].get_ref<const std::string&>())) {
            return refuse("entry " + std::to_string(i) + " is not a scene file name but " +
                          engine::describe_json(list[i]));
        }
        scenes.push_back(content_dir / "scenes" / list[i].get<std::string>());
    }
    return scenes;
}

GameSession::GameSession(const Config& config)
    : prefs_(config.data_dir),
      loader_(scene_list(config.content_dir), config.content_dir / "templates"),
      world_(with_game_classes(registry_), config.seed) {
    // Whatever an earlier session in this process left behind is no part of this run.
    engine::SharedValues::reset_all();
    engine::install_platform_assets(world_.assets(), config.content_dir, config.headless);
    world_.set_prefs(&prefs_);
    world_.set_input(&input_);
    world_.set_content(&content_);
    world_.screen() = config.screen;
    // The touches first, against the screen the player saw: an ad that ends
    // between these frames still takes the finger that came down on it.
    world_.phases().join(engine::FramePhase::between_frames, "ad_overlay", [this](float) {
        if (world_.service<engine::AdNetworks>().overlay().take_pointers(input_, world_.screen())) {
            // The ad has taken the touches, so what the user interface was following is cancelled
            // too; otherwise a press begun before the ad could be left half done.
            ui_.cancel_all(input_);
        }
    });
    engine::join_between_frames(world_);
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

// Static, and given its world, so a world built without a GameSession can be set up the same way.
void GameSession::configure_services(engine::World& world, const Config& config) {
    const engine::Settings& s = config.settings;
    world.service<engine::RunSettings>().values = s;
    engine::NetConfig net;
    net.connect_timeout = s.net_connect_timeout;
    net.total_timeout = s.net_total_timeout;
    net.ca_file = s.net_ca_file;
    // Any negative setting becomes exactly -1.0, so -7 and -1 mean the same; 30 is passed on as
    // 30.
    net.offline_until = s.network_offline_seconds < 0.0f ? -1.0 : s.network_offline_seconds;
    world.service<engine::Net>().configure(net);
    auto& ads = world.service<engine::AdNetworks>();
    ads.configure({s.ads_fill_rate, s.ads_load_seconds, s.ads_init_seconds, s.ads_init_fails,
                   s.ads_show_seconds});
    ads.overlay().set_auto_close(config.headless);
    // The city's walkable mesh is built once and read back on later runs.
    if (!config.cache_dir.empty()) {
        engine::navigation(world).set_cache_file(config.cache_dir / "navmesh.bin");
    }
}

void GameSession::run_frame(float delta_seconds) { world_.run_frame(delta_seconds); }

void GameSession::draw_with(std::function<void()> draw) {
    // render_task_ names the render task now in place, be it the constructor's visibility pass or
    // an earlier drawing. A second call therefore replaces the first and the frame is not drawn
    // twice.
    world_.phases().leave(render_task_);
    // The callable moves into the task and lives there, so anything it captured by reference must
    // outlast the frames still to be run.
    render_task_ = world_.phases().join(engine::FramePhase::render, "drawing",
                                        [draw = std::move(draw)](float) { draw(); });
}

// Goes straight to the loader and past content_, so a refused first scene shows in the return
// value and not in content_refusals().
bool GameSession::start(int scene) { return loader_.load_scene(world_, scene); }

bool GameSession::WatchedContent::load_scene(engine::World& world, int index) {
    const bool loaded = loader.load_scene(world, index);
    if (!loaded) ++refusals;
    return loaded;
}

engine::GameObject* GameSession::WatchedContent::instantiate(engine::World& world,
                                                             std::string_view template_name,
                                                             const glm::vec3& position,
                                                             const glm::quat& rotation) {
    engine::GameObject* built = loader.instantiate(world, template_name, position, rotation);
    // The null still goes back to the caller; counting it does not replace handling it.
    if (!built) ++refusals;
    return built;
}

std::filesystem::path default_data_dir() {
    return engine::user_data_dir("garage-drive", "garage-drive");
}

std::filesystem::path default_cache_dir() {
    // A variable that is set but empty is treated like one that is not set, so the search moves on
    // to HOME.
    if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && *xdg) {
        return std::filesystem::path(xdg) / "garage-drive";
    }
    if (const char* home = std::getenv("HOME"); home && *home) {
        return std::filesystem::path(home) / ".cache" / "garage-drive";
    }
    // configure_services takes an empty path to mean that no navigation mesh file is set.
    return {};
}

}  // namespace game
