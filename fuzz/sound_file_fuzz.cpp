// The sound file decoder: any bytes give a clip inside full scale and the
// longest a sound may play, or a reason; never a crash or a runaway buffer.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "platform/audio/audio_clip.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<float> samples;
    std::string error;
    if (engine::decode_wav(std::string_view(reinterpret_cast<const char*>(data), size), samples,
                           error)) {
        fuzzing::require(!samples.empty());
        // 200 s at the mixer's rate, and a little for the resampler's rounding.
        fuzzing::require(samples.size() <= std::size_t{201} * engine::AudioClip::kSampleRate);
        for (float v : samples) fuzzing::require(v >= -1.0f && v <= 1.0f);
    } else {
        fuzzing::require(!error.empty());
    }
    return 0;
}
