#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/class_registry.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/prefs/pref_store.h"

namespace testing_support {

// A unique empty folder, removed with its content when the object goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// Captures every log line while it lives.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    const std::vector<std::string>& lines() const { return lines_; }
    int count(const std::string& line) const;
    bool contains(const std::string& fragment) const;

private:
    std::vector<std::string> lines_;
    engine::log::Sink previous_;
};

// A headless world with the game's classes, real prefs in a temporary folder
// and a manual clock.
class TestWorld {
public:
    TestWorld();
    engine::World& world() { return *world_; }
    engine::PrefStore& prefs() { return *prefs_; }
    engine::Input& input() { return input_; }
    engine::ClassRegistry& registry() { return registry_; }
    const std::filesystem::path& data_dir() const { return dir_.path(); }

    void frames(int count, float delta = 1.0f / 60.0f);
    // Runs frames of `delta` until `seconds` of game time have passed.
    void run_for(double seconds, float delta = 1.0f / 60.0f);
    // Builds a scene from JSON text; fails the test when it is refused.
    std::vector<engine::GameObject*> build(const std::string& scene_json);
    // Reopens the prefs from disk, as a new run of the game would.
    void reopen_prefs();

private:
    TempDir dir_;
    engine::ClassRegistry registry_;
    std::unique_ptr<engine::PrefStore> prefs_;
    engine::Input input_;
    std::unique_ptr<engine::World> world_;
};

}  // namespace testing_support
