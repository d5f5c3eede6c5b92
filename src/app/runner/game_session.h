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
class GameSession {
public:
    struct Config {
        std::filesystem::path content_dir;  // holds scenes/, templates/, materials.json
        std::filesystem::path data_dir;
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
    // One frame: the input that arrived for it is already in input(). The
    // platform's results and ad events come in first; an ad on the screen
    // takes every touch, otherwise the user interface takes its touches (the
    // frame's input phase).
    void run_frame(float delta_seconds);
    // Draws each frame with `draw` (a window's renderer) in place of the
    // headless visibility pass.
    void draw_with(std::function<void()> draw);

    engine::World& world() { return world_; }
    engine::PrefStore& prefs() { return prefs_; }
    engine::Input& input() { return input_; }
    engine::UISystem& ui() { return ui_; }

    // The scene files of the build, by index, from content/scenes/list.json.
    static std::vector<std::filesystem::path> scene_list(const std::filesystem::path& content_dir);

    // The run's settings, HTTP and ad networks, from the settings.
    static void configure_services(engine::World& world, const Config& config);

private:
    engine::ClassRegistry registry_;
    engine::PrefStore prefs_;
    engine::Input input_;
    engine::SceneLoader loader_;
    engine::World world_;
    engine::UISystem ui_;
    engine::FramePhases::TaskId render_task_;
};

// The user's data folder for saved progress.
std::filesystem::path default_data_dir();

}  // namespace game
