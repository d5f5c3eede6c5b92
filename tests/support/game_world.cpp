/*
 * Drives the game's content frame by frame inside the test process, either in a bare test world or
 * in a full game session. The two classes share the path lookup and the bounded frame loop, and
 * differ in who owns the world and runs its frames. GameScene has no session until start is
 * called, and its frame, lookup and press methods need one.
 */
#include "support/game_world.h"

#include <chrono>
#include <thread>

#include "app/catalog/game_classes.h"
#include "platform/core/shared_values.h"
#include "platform/ui/button.h"
#include "scene/scene_flow.h"

namespace testing_support {
namespace {

// Walks the hierarchy in order, so the first object wins when several share a path.
engine::GameObject* find_path(engine::World& world, const std::string& path) {
    for (engine::GameObject* object : world.objects_in_hierarchy_order()) {
        if (object->path() == path) return object;
    }
    return nullptr;
}

}  // namespace

bool run_frames_until(const std::function<void()>& step, const std::function<double()>& time,
                      const std::function<bool()>& done, double seconds) {
    const double end = time() + seconds;
    int frame = 0;
    // `done` is tested before the first step, so a condition that already holds costs no frame.
    // The time check precedes a step, so the last frame may pass the limit.
    while (!done()) {
        if (time() > end) return false;
        step();
        if (++frame % 30 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

GameWorld::GameWorld() : templates_({}, std::filesystem::path(GAME_CONTENT_DIR) / "templates") {
    engine::SharedValues::reset_all();
    world().set_content(&templates_);
}

bool GameWorld::load_game_scene() {
    const auto scenes = game::GameSession::scene_list(GAME_CONTENT_DIR);
    // kGameScene is used as an index, so the list must be longer than its value.
    if (scenes.size() <= static_cast<std::size_t>(game::kGameScene)) return false;
    return engine::SceneLoader::load_file(world(), scenes[game::kGameScene]);
}

engine::GameObject* GameWorld::at(const std::string& path) { return find_path(world(), path); }

bool GameWorld::run_until(const std::function<bool()>& done, double seconds, float delta) {
    return run_frames_until([&] { frames(1, delta); }, [&] { return world().time().time; }, done,
                            seconds);
}

GameScene::GameScene() {
    config.data_dir = data_.path();
    config.content_dir = GAME_CONTENT_DIR;
}

bool GameScene::start(std::initializer_list<std::pair<const char*, float>> stored, int first_frames,
                      float delta) {
    // The old session lets go of its store before the new one opens it.
    session_.reset();
    session_ = std::make_unique<game::GameSession>(config);
    // Values go in before the scene starts, so that loading already finds them in the store.
    for (const auto& [key, value] : stored) session_->prefs().set_float(key, value);
    if (!session_->start(game::kGameScene)) return false;
    frames(first_frames, delta);
    return true;
}

void GameScene::frames(int count, float delta) {
    for (int i = 0; i < count; ++i) session_->run_frame(delta);
}

bool GameScene::run_until(const std::function<bool()>& done, double seconds, float delta) {
    return run_frames_until([&] { frames(1, delta); }, [&] { return world().time().time; }, done,
                            seconds);
}

engine::GameObject* GameScene::at(const std::string& path) { return find_path(world(), path); }

// The frame runs even when the press was refused.
std::string GameScene::press(const std::string& name, float delta) {
    std::string problem = engine::press_control(world(), name);
    frames(1, delta);
    return problem;
}

}  // namespace testing_support
