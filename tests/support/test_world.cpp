/*
 * Provides the temporary folder, log capture and headless world that tests build on. TestWorld
 * registers classes, opens the prefs, creates the world and then attaches assets, physics, prefs
 * and input to it. Time moves only when a test runs frames.
 */
#include "support/test_world.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>

#include "app/catalog/game_classes.h"
#include "platform/between_frames.h"
#include "platform/physics/physics_world.h"
#include "platform/platform_classes.h"
#include "platform/scene_io/scene_loader.h"

namespace testing_support {

TempDir::TempDir() {
    static std::atomic<int> counter{0};
    // Process id, clock and counter together keep names apart between parallel test processes and
    // between folders made within one clock tick.
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    path_ = std::filesystem::temp_directory_path() /
            ("game_test_" + std::to_string(::getpid()) + "_" + std::to_string(stamp) + "_" +
             std::to_string(counter++));
    std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
    // The error_code overload reports a failed removal instead of throwing, which a destructor
    // must not do.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

LogCapture::LogCapture() {
    // The sink holds `this`, so the destructor has to put the previous one back; nested captures
    // must therefore end in reverse order.
    previous_ = engine::log::set_sink([this](std::string_view line) { lines_.emplace_back(line); });
}

LogCapture::~LogCapture() { engine::log::set_sink(std::move(previous_)); }

int LogCapture::count(const std::string& line) const {
    return static_cast<int>(std::count(lines_.begin(), lines_.end(), line));
}

bool LogCapture::contains(const std::string& fragment) const {
    for (const std::string& line : lines_) {
        if (line.find(fragment) != std::string::npos) return true;
    }
    return false;
}

TestWorld::TestWorld() {
    game::register_game_classes(registry_);
    prefs_ = std::make_unique<engine::PrefStore>(dir_.path());
    world_ = std::make_unique<engine::World>(registry_, 1);
    engine::install_platform_assets(world_->assets(), GAME_CONTENT_DIR);
    engine::PhysicsWorld::install(*world_);
    world_->set_prefs(prefs_.get());
    world_->set_input(&input_);
    engine::join_between_frames(*world_);
}

void TestWorld::frames(int count, float delta) {
    for (int i = 0; i < count; ++i) {
        world_->run_frame(delta);
    }
}

void TestWorld::run_for(double seconds, float delta) {
    const double end = world_->time().time + seconds;
    // The small tolerance avoids one frame too many when rounding leaves the summed clock a hair
    // below `end`.
    while (world_->time().time < end - 1e-9) {
        world_->run_frame(delta);
    }
}

std::vector<engine::GameObject*> TestWorld::build(const std::string& scene_json) {
    auto checked =
        engine::SceneLoader::check_text(registry_, scene_json, "test scene", &world_->assets());
    EXPECT_TRUE(checked.document) << checked.error;
    // EXPECT_TRUE does not leave the function, so a refused scene needs this return before the
    // document is dereferenced.
    if (!checked.document) return {};
    return engine::SceneLoader::build(*world_, *checked.document);
}

void TestWorld::reopen_prefs() {
    // The old store lets go of the folder's lock first, as a quitting game does.
    prefs_.reset();
    prefs_ = std::make_unique<engine::PrefStore>(dir_.path());
    // The world was given a raw pointer to the old store and needs the new one before its next
    // frame; references from an earlier prefs() call are no longer valid.
    world_->set_prefs(prefs_.get());
}

}  // namespace testing_support
