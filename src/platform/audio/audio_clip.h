#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/assets.h"

namespace engine {

// A sound scene files name ("clip": "crash"): mono samples at kSampleRate.
struct AudioClip {
    static constexpr const char* kAssetKind = "sound";
    static constexpr int kSampleRate = 44100;  // [Units: Hz]

    std::string name;
    std::vector<float> samples;  // [Limit: -1..1]

    float duration() const {  // [Units: s]
        return static_cast<float>(samples.size()) / static_cast<float>(kSampleRate);
    }
};

// Names with a clip made at start when content/sounds has no file for them.
const std::vector<std::string>& synthesised_sound_names();

// Installs the "sound" loader. Sound X is content_dir/sounds/X.wav, converted
// to mono at AudioClip::kSampleRate, when that file exists; else the clip made
// at start under that name. A file that exists but cannot be read (or holds
// no samples), or a name with neither, is logged once with the file looked
// for and plays 0.1 s of silence, so the scene still loads.
void install_sound_assets(AssetLibrary& assets, const std::filesystem::path& content_dir);

// Reads a WAV file as mono samples at AudioClip::kSampleRate; false with the
// reason in `error` when it cannot.
bool read_wav(const std::filesystem::path& file, std::vector<float>& samples, std::string& error);

}  // namespace engine
