// Pitch and paused play: what the engine sound and the pause screen rely on.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/audio_world.h"
#include "platform/audio/audio_mixer.h"
#include "platform/audio/audio_source.h"

namespace {

using audio_testing::AudioWorld;
using engine::AudioClip;
using engine::AudioMixer;

constexpr float kDt = 0.05f;

// A clip whose samples say where in the clip they are: sample i is i * kStep.
constexpr float kStep = 1e-5f;
std::vector<float> ramp() {
    std::vector<float> s(AudioClip::kSampleRate);
    for (std::size_t i = 0; i < s.size(); ++i) s[i] = kStep * static_cast<float>(i);
    return s;
}

std::string scene(float pitch, bool ignore_time_scale) {
    return R"({"objects": [{"name": "engine", "components": {"AudioSource": {"clip": "ramp",
        "loop": true, "pitch": )" +
           std::to_string(pitch) + R"(, "ignore_time_scale": )" +
           (ignore_time_scale ? "true" : "false") + "}}}]}";
}

struct Case {
    const char* label;
    float pitch;
    bool ignore_time_scale;
    float time_scale;
    float clip_seconds;       // where the source is after 4 frames of kDt
    float samples_per_frame;  // how far the mixer steps through the clip
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.label; }

class PitchTest : public ::testing::TestWithParam<Case> {};

TEST_P(PitchTest, ClipRunsAtPitchTimesTimeScale) {
    const Case c = GetParam();
    AudioWorld a;
    a.add_clip("ramp", ramp());
    a.build(scene(c.pitch, c.ignore_time_scale));
    a.world().time().time_scale = c.time_scale;
    a.frames(4, kDt);
    EXPECT_NEAR(a.source("engine").time(), c.clip_seconds, 1e-4f);

    AudioMixer mixer;  // never opened: mixed by hand
    mixer.update(a.world());
    std::vector<float> out(2 * 64);
    mixer.mix(out.data(), 64);
    // Mono into both ears at full gain (no listener): the left channel is the clip.
    const float stepped = (out[2 * 63] - out[2 * 13]) / 50.0f / kStep;
    EXPECT_NEAR(stepped, c.samples_per_frame, 0.05f);
}

INSTANTIATE_TEST_SUITE_P(
    Audio, PitchTest,
    ::testing::Values(Case{"normal", 1.0f, false, 1.0f, 0.2f, 1.0f},
                      Case{"engine_revving", 2.0f, false, 1.0f, 0.4f, 2.0f},
                      Case{"engine_idling", 0.7f, false, 1.0f, 0.14f, 0.7f},
                      Case{"paused_holds", 1.0f, false, 0.0f, 0.0f, 0.0f},
                      Case{"paused_but_ignoring_it_plays", 1.0f, true, 0.0f, 0.2f, 1.0f},
                      Case{"slow_motion_ignored", 1.0f, true, 0.5f, 0.2f, 1.0f},
                      Case{"pitch_clamped_above_4", 9.0f, false, 1.0f, 0.8f, 4.0f}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
