#pragma once

#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>

#include "app/runner/game_session.h"
#include "platform/core/world.h"
#include "platform/scene_io/scene_loader.h"
#include "support/test_world.h"

namespace testing_support {

inline constexpr float kGameFrame = 1.0f / 60.0f;

// Frames from `step` until `done` holds, at most `seconds` past `time()`;
// whether it held. Worker threads (HTTP, ad loads) get a little wall time
// now and then, as a real frame would leave them.
bool run_frames_until(const std::function<void()>& step, const std::function<double()>& time,
                      const std::function<bool()>& done, double seconds);

// A test world for the game's own content: the game's catalog and physics
// (TestWorld), templates instantiated from content/templates, the game scene
// file a call away, and every class-wide value at its start, as a new run of
// the game has them.
class GameWorld : public TestWorld {
public:
    GameWorld();

    // Loads the game scene file of the scene list; false when it is refused.
    bool load_game_scene();
    // An object by its path from the roots, active or not; null when none.
    engine::GameObject* at(const std::string& path);
    // Frames of `delta` until `done`, at most `seconds` of game time: whether it held.
    bool run_until(const std::function<bool()>& done, double seconds, float delta = kGameFrame);

private:
    engine::SceneLoader templates_;
};

// The real game scene in a headless game session, as a run of the game opens
// it: the store in a temporary folder unless `config` names another, the
// class-wide values started over by the session.
class GameScene {
public:
    GameScene();

    // A new session on `config`, `stored` written to its store first, then
    // the game scene loaded and `first_frames` frames of `delta` run. False
    // when the scene is refused.
    bool start(std::initializer_list<std::pair<const char*, float>> stored = {},
               int first_frames = 0, float delta = kGameFrame);

    // Ends the session; its store lets go of the folder, as a quitting game's does.
    void stop() { session_.reset(); }

    game::GameSession& session() { return *session_; }
    engine::World& world() { return session_->world(); }
    engine::Input& input() { return session_->input(); }
    const std::filesystem::path& data_dir() const { return data_.path(); }

    void frames(int count, float delta = kGameFrame);
    bool run_until(const std::function<bool()>& done, double seconds, float delta = kGameFrame);
    // An object by its path from the roots, active or not; null when none.
    engine::GameObject* at(const std::string& path);
    // Presses the active control named `name` and runs the frame after it;
    // empty, or why the press was refused.
    std::string press(const std::string& name, float delta = kGameFrame);

    game::GameSession::Config config;

private:
    TempDir data_;
    std::unique_ptr<game::GameSession> session_;
};

}  // namespace testing_support
