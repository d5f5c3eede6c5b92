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

// Names with a clip made by the game when content/sounds has no file for them.
const std::vector<std::string>& synthesised_sound_names();

// Installs the "sound" loader. Sound X is content_dir/sounds/X.wav, converted
// to mono at AudioClip::kSampleRate, when that file exists; else the clip the
// game makes under that name, synthesised the first time a scene names it
// (once per process). Something there that cannot be read or decoded (not a
// regular file, no samples, a clip too long once converted), or a name with
// neither, is logged once with the file looked for and plays 0.1 s of
// silence, so the scene still loads. A muted world (no sound device,
// headless) gets made clips as silence of the same length: sources play and
// end as they would, and nothing is synthesised.
void install_sound_assets(AssetLibrary& assets, const std::filesystem::path& content_dir,
                          bool muted = false);

// Decodes the bytes of a WAV file as mono samples at AudioClip::kSampleRate;
// false with the reason in `error` when they cannot be, or would become more
// than a sound may hold.
bool decode_wav(std::string_view bytes, std::vector<float>& samples, std::string& error);

}  // namespace engine
