#pragma once

#include <filesystem>

#include "platform/core/class_registry.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/prefs/pref_store.h"
#include "platform/scene_io/scene_loader.h"
#include "platform/settings/settings.h"
#include "platform/ui/ui_system.h"

namespace game {

// Everything one run of the game owns: the class catalog, saved progress,
// input, the scene content and the world, wired together.
std::filesystem::path default_cache_dir();

class GameSession {
public:
    struct Config {
        std::filesystem::path content_dir;  // holds scenes/, templates/, materials.json
        std::filesystem::path data_dir;
        // Rebuildable files (the navigation mesh); empty: none kept.
        std::filesystem::path cache_dir = default_cache_dir();
        std::uint64_t seed = 1;
        engine::ScreenSize screen;
        engine::Settings settings;
        // Nobody watches a headless run: a shown ad closes itself once watched.
        // Nor hears it: made sounds are not synthesised.
        bool headless = true;
    };

    explicit GameSession(const Config& config);

    // Loads the first scene; false (logged) if it is refused.
    bool start(int scene);
    // One frame: the input that arrived for it is already in input(). An ad
    // on the screen as last drawn takes every touch; then the platform's
    // results and ad events come in; then the user interface takes the
    // touches left (the frame's input phase).
    void run_frame(float delta_seconds);
    // Draws each frame with `draw` (a window's renderer) in place of the
    // headless visibility pass.
    void draw_with(std::function<void()> draw);

    engine::World& world() { return world_; }
    engine::PrefStore& prefs() { return prefs_; }
    engine::Input& input() { return input_; }
    engine::UISystem& ui() { return ui_; }
    int scene_count() const { return loader_.scene_count(); }
    // Scene changes and templates refused since the session began (each logged when it happened).
    int content_refusals() const { return content_.refusals; }

    // The scene files of the build, by index, from content/scenes/list.json.
    static std::vector<std::filesystem::path> scene_list(const std::filesystem::path& content_dir);

    // The run's settings, HTTP and ad networks, from the settings.
    static void configure_services(engine::World& world, const Config& config);

private:
    // The world's view of the loader, counting what it refuses mid-run.
    struct WatchedContent : engine::SceneContent {
        explicit WatchedContent(engine::SceneLoader& loader) : loader(loader) {}
        int scene_count() const override { return loader.scene_count(); }
        bool load_scene(engine::World& world, int index) override;
        engine::GameObject* instantiate(engine::World& world, std::string_view template_name,
                                        const glm::vec3& position,
                                        const glm::quat& rotation) override;

        engine::SceneLoader& loader;
        int refusals = 0;
    };

    engine::ClassRegistry registry_;
    engine::PrefStore prefs_;
    engine::Input input_;
    engine::SceneLoader loader_;
    WatchedContent content_{loader_};
    engine::World world_;
    engine::UISystem ui_;
    engine::FramePhases::TaskId render_task_;
};

// The user's data folder for saved progress.
std::filesystem::path default_data_dir();
// The user's cache folder ($XDG_CACHE_HOME or ~/.cache, then garage-drive),
// or empty when there is no home to put it in.

}  // namespace game
