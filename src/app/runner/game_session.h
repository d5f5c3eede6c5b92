#pragma once

#include <filesystem>

#include "platform/core/class_registry.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/prefs/pref_store.h"
#include "platform/scene_io/scene_loader.h"
#include "platform/ui/ui_system.h"

namespace game {

// Everything one run of the game owns: the class catalog, saved progress,
// input, the scene content and the world, wired together.
class GameSession {
public:
    struct Config {
        std::filesystem::path content_dir = GAME_CONTENT_DIR;
        std::filesystem::path data_dir;
        std::uint64_t seed = 1;
        engine::ScreenSize screen;
        // Nothing will be heard (a headless run): made sounds are not synthesised.
        bool muted = false;
    };

    explicit GameSession(const Config& config);

    // Loads the first scene; false (logged) if it is refused.
    bool start(int scene);
    // One frame: the input that arrived for it is already in input(); the
    // user interface takes its touches first (the input phase).
    void run_frame(float delta_seconds) { world_.run_frame(delta_seconds); }
    // Draws each frame with `draw` (a window's renderer) in place of the
    // headless visibility pass.
    void draw_with(std::function<void()> draw);

    engine::World& world() { return world_; }
    engine::PrefStore& prefs() { return prefs_; }
    engine::Input& input() { return input_; }
    engine::UISystem& ui() { return ui_; }

    // The scene files of the build, by index, from content/scenes/list.json.
    static std::vector<std::filesystem::path> scene_list(const std::filesystem::path& content_dir);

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
