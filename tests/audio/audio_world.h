#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/audio/audio_classes.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/core/world.h"
#include "platform/scene_io/scene_loader.h"
#include "support/test_world.h"

namespace audio_testing {

// A headless world with the audio classes and the sound loader, reading
// sounds from an empty content folder unless a test puts files there.
class AudioWorld {
public:
    AudioWorld() {
        engine::register_audio_classes(registry_);
        engine::install_sound_assets(world_.assets(), content_.path());
    }

    engine::World& world() { return world_; }
    const engine::ClassRegistry& registry() const { return registry_; }
    const std::filesystem::path& content_dir() const { return content_.path(); }

    // A clip of `count` samples of `value`, available to scenes under `name`.
    std::shared_ptr<engine::AudioClip> add_clip(const std::string& name,
                                                std::vector<float> samples) {
        auto clip = std::make_shared<engine::AudioClip>();
        clip->name = name;
        clip->samples = std::move(samples);
        world_.assets().add(engine::AudioClip::kAssetKind, name, clip);
        return clip;
    }

    // Builds a scene, its sound names checked against this world's sounds.
    std::vector<engine::GameObject*> build(const std::string& scene_json) {
        auto checked =
            engine::SceneLoader::check_text(registry_, scene_json, "test scene", &world_.assets());
        EXPECT_TRUE(checked.document) << checked.error;
        if (!checked.document) return {};
        return engine::SceneLoader::build(world_, *checked.document);
    }

    engine::AudioSource& source(const std::string& object_name) {
        engine::GameObject* object = world_.find(object_name);
        if (!object || !object->get_component<engine::AudioSource>()) {
            throw std::runtime_error("no audio source on " + object_name);
        }
        return *object->get_component<engine::AudioSource>();
    }

    void frames(int count, float delta) {
        for (int i = 0; i < count; ++i) world_.run_frame(delta);
    }

private:
    testing_support::TempDir content_;
    engine::ClassRegistry registry_;
    engine::World world_{registry_};
};

}  // namespace audio_testing
