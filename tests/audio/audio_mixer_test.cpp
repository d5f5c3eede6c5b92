/*
 * Checks the samples AudioMixer produces for sources in a small scene: loudness, direction, volume
 * controls, place in the clip, pausing, and opening a device. The usual path is to add a clip,
 * build a scene from JSON that names it, run the world for a frame, let the mixer's update read
 * the sources, then mix a buffer and compare it with the clip. The clip must exist before the
 * scene is built, since building checks sound names. Update decides which voices there are, while
 * mixing moves them through their clips, so the number and size of the buffers mixed matter. The
 * volume gains are static state shared by all mixers and must be put back after use.
 */
#include "platform/audio/audio_mixer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "audio/audio_world.h"
#include "support/scoped_env.h"
#include "support/test_world.h"

namespace {

using audio_testing::AudioWorld;
using engine::AudioClip;
using engine::AudioMixer;
using engine::AudioSource;
using testing_support::LogCapture;
using testing_support::ScopedEnv;

constexpr float kDt = 1.0f / 60.0f;

struct Spot {
    float x = 0, y = 0, z = 0;
};

std::string vec(const Spot& p) {
    std::ostringstream out;
    out << "[" << p.x << ", " << p.y << ", " << p.z << "]";
    return out.str();
}

// One looping source `horn` playing `clip`, and a listener when `camera_yaw` is given.
std::string scene(const Spot& at, std::optional<float> camera_yaw = std::nullopt,
                  float volume = 1.0f, const char* clip = "level", bool loop = true,
                  bool spatial = true) {
    std::ostringstream out;
    out << R"({"objects": [)";
    // The listener is the object named Main Camera, standing at the default position and turned
    // only about the vertical axis. Leaving it out gives a scene with no listener, where the
    // source plays at its plain volume in both ears.
    if (camera_yaw) out << R"({"name": "Main Camera", "euler": [0, )" << *camera_yaw << ", 0]},";
    out << R"({"name": "horn", "position": )" << vec(at)
        << R"(, "components": {"AudioSource": {"clip": ")" << clip << R"(", "loop": )"
        << (loop ? "true" : "false") << R"(, "volume": )" << volume
        << R"(, "min_distance": 2, "max_distance": 20, "spatial": )" << (spatial ? "true" : "false")
        << "}}}]}";
    return out.str();
}

struct Stereo {
    std::vector<float> left, right;
};

// Mixes one buffer and splits it into channels: even samples are left, odd ones right. Each call
// moves the voices on by `frames`, so two calls in a row give consecutive stretches of sound, not
// the same one twice.
Stereo mixed(AudioMixer& mixer, int frames) {
    // Filled with 99, far outside the mixer's output range, so a sample that mix leaves unwritten
    // fails the comparison instead of passing for silence.
    std::vector<float> out(static_cast<std::size_t>(frames) * AudioMixer::kChannels, 99.0f);
    mixer.mix(out.data(), frames);
    Stereo s;
    for (int i = 0; i < frames; ++i) {
        s.left.push_back(out[2 * static_cast<std::size_t>(i)]);
        s.right.push_back(out[2 * static_cast<std::size_t>(i) + 1]);
    }
    return s;
}

// Every sample of a constant clip comes out at the same level.
void expect_level(const std::vector<float>& channel, float level, const char* which) {
    // A failed ASSERT leaves only this helper, so the calling test carries on with its next check.
    // That way a fault on the left still lets the right channel report.
    for (std::size_t i = 0; i < channel.size(); ++i) {
        ASSERT_NEAR(channel[i], level, 1e-4f) << which << " frame " << i;
    }
}

// A clip whose samples say where in the clip they are.
std::vector<float> ramp(std::size_t count) {
    std::vector<float> s(count);
    // Values climb from 0 to just under 0.9, so a lone voice at full gain never reaches the
    // mixer's limit of 1. In a ramp of 100, sample 50 is 0.45.
    for (std::size_t i = 0; i < count; ++i) s[i] = 0.9f * static_cast<float>(i) / count;
    return s;
}

class MixerTest : public ::testing::Test {
protected:
    // The constant 0.5 is the base of the expected levels below: a gain of 0.5 comes out as 0.25.
    // It has to be added here, ahead of any build, because building a scene looks the name up.
    void SetUp() override { a.add_clip("level", std::vector<float>(AudioClip::kSampleRate, 0.5f)); }

    // The world runs first, so the mixer sees the sources as the frame left them. A change made
    // between two calls, such as a stop or a move, reaches the mixer in the next one.
    void frame() {
        a.frames(1, kDt);
        mixer.update(a.world());
    }

    AudioWorld a;
    // Declared after the world, so it is destroyed before the world whose sources it follows.
    AudioMixer mixer;  // never opened: tests mix by hand
};

// ---- Level and direction -------------------------------------------------------

struct LevelCase {
    const char* label;
    bool listener;
    Spot at;
    float volume;
    // Volume times min_distance over distance, with the distance held between min and max. At 4
    // units that is 2/4 = 0.5; at 60 the distance counts as 20, giving 2/20 = 0.1, so a far source
    // stays faintly audible.
    float gain;  // expected on both channels
    bool spatial = true;
};

// GoogleTest finds this by argument-dependent lookup and prints the label for a failing case in
// place of the struct's raw bytes.
void PrintTo(const LevelCase& c, std::ostream* os) { *os << c.label; }

class MixerLevelTest : public MixerTest, public ::testing::WithParamInterface<LevelCase> {};

// The source is straight ahead of the listener, so both ears hear the same;
// min_distance 2, max_distance 20.
TEST_P(MixerLevelTest, GainFollowsDistanceFromTheMainCamera) {
    const LevelCase& c = GetParam();
    a.build(scene(c.at, c.listener ? std::optional<float>(0.0f) : std::nullopt, c.volume, "level",
                  true, c.spatial));
    frame();
    // The level is checked from frame 0 on, so a new voice must start at its target gain and not
    // fade in. Only later changes are ramped.
    const Stereo s = mixed(mixer, 256);
    expect_level(s.left, 0.5f * c.gain, "left");
    expect_level(s.right, 0.5f * c.gain, "right");
}

INSTANTIATE_TEST_SUITE_P(
    Distances, MixerLevelTest,
    ::testing::Values(LevelCase{"inside_min_distance", true, {0, 0, 1}, 1.0f, 1.0f},
                      LevelCase{"at_twice_min_distance", true, {0, 0, 4}, 1.0f, 0.5f},
                      LevelCase{"twice_min_above", true, {0, 4, 0}, 1.0f, 0.5f},
                      LevelCase{"beyond_max_distance", true, {0, 0, 60}, 1.0f, 0.1f},
                      LevelCase{"volume_scales", true, {0, 0, 4}, 0.5f, 0.25f},
                      LevelCase{"no_listener_full_volume", false, {0, 0, 60}, 1.0f, 1.0f},
                      LevelCase{"no_listener_volume", false, {0, 0, 60}, 0.3f, 0.3f},
                      // Far off to one side, yet at its volume in both ears.
                      LevelCase{"screen_sound", true, {600, 0, 0}, 0.8f, 0.8f, false}),
    [](const auto& info) { return std::string(info.param.label); });

struct SideCase {
    const char* label;
    // At yaw 0 the camera looks along +z with +x on its right. At 90 it looks along +x, which puts
    // a source at +z on its left; at 180 left and right swap.
    float camera_yaw;  // [Units: degrees]
    Spot at;
    bool louder_right;
};

void PrintTo(const SideCase& c, std::ostream* os) { *os << c.label; }

class MixerSideTest : public MixerTest, public ::testing::WithParamInterface<SideCase> {};

TEST_P(MixerSideTest, SourceToOneSideIsLouderInThatEar) {
    const SideCase& c = GetParam();
    a.build(scene(c.at, c.camera_yaw));
    frame();
    // The clip is constant and the voice new, so one frame from the middle of the buffer stands
    // for the whole of it.
    const Stereo s = mixed(mixer, 16);
    if (c.louder_right) {
        EXPECT_GT(s.right[8], s.left[8]);
    } else {
        EXPECT_GT(s.left[8], s.right[8]);
    }
    EXPECT_GT(std::min(s.left[8], s.right[8]), 0.0f) << "the far ear still hears it";
}

INSTANTIATE_TEST_SUITE_P(Sides, MixerSideTest,
                         ::testing::Values(SideCase{"world_right", 0.0f, {3, 0, 0}, true},
                                           SideCase{"world_left", 0.0f, {-3, 0, 0}, false},
                                           SideCase{"turned_around", 180.0f, {3, 0, 0}, false},
                                           SideCase{
                                               "turned_right_ahead_left", 90.0f, {0, 0, 3}, false}),
                         [](const auto& info) { return std::string(info.param.label); });

// ---- The player's volume controls ----------------------------------------------

struct GainCase {
    const char* label;
    // In the order master, engine, effects. The level is 0.5 times master times the source's own
    // group: {0.5, 1, 0.5} on an effects source gives 0.5 * 0.5 * 0.5 = 0.125, the engine gain
    // playing no part.
    AudioMixer::Gains gains;
    AudioSource::Group group;
    float level;  // of a 0.5 clip next to the listener
};

void PrintTo(const GainCase& c, std::ostream* os) { *os << c.label; }

class MixerGainTest : public MixerTest, public ::testing::WithParamInterface<GainCase> {
protected:
    // The gains are static, so without this reset the last case's values would carry over into
    // later tests in the same process.
    void TearDown() override { AudioMixer::gains = {}; }
};

TEST_P(MixerGainTest, MasterAndTheSourcesGroupScaleIt) {
    const GainCase& c = GetParam();
    a.build(scene({0, 0, 1}, 0.0f));
    // Group and gains are both set before the first update and mix, so the voice has its final
    // level from the first sample and no ramp blurs the comparison.
    a.world().find("horn")->get_component<AudioSource>()->group = c.group;
    AudioMixer::gains = c.gains;
    frame();
    const Stereo s = mixed(mixer, 64);
    expect_level(s.left, c.level, "left");
    expect_level(s.right, c.level, "right");
}

using Group = AudioSource::Group;
INSTANTIATE_TEST_SUITE_P(
    Gains, MixerGainTest,
    ::testing::Values(GainCase{"all_full", {1, 1, 1}, Group::effects, 0.5f},
                      GainCase{"master_half", {0.5f, 1, 1}, Group::engine, 0.25f},
                      GainCase{"engine_off_effects_heard", {1, 0, 1}, Group::effects, 0.5f},
                      GainCase{"engine_off_engine_silent", {1, 0, 1}, Group::engine, 0.0f},
                      GainCase{"effects_times_master", {0.5f, 1, 0.5f}, Group::effects, 0.125f},
                      // Out of range is held to 0..1, never louder than the clip.
                      GainCase{"over_one_clamped", {3, 2, 1}, Group::engine, 0.5f},
                      GainCase{"negative_silent", {-1, 1, 1}, Group::effects, 0.0f}),
    [](const auto& info) { return std::string(info.param.label); });

// ---- Following the sources -----------------------------------------------------

TEST_F(MixerTest, VoiceComesAndGoesWithThePlayState) {
    a.build(scene({0, 0, 0}));
    frame();
    EXPECT_EQ(mixer.voice_count(), 1u);
    expect_level(mixed(mixer, 32).left, 0.5f, "playing");

    // The voice is dropped at the next update and the following buffer is silent from its first
    // frame, with no fade out.
    a.source("horn").stop();
    frame();
    EXPECT_EQ(mixer.voice_count(), 0u);
    expect_level(mixed(mixer, 32).left, 0.0f, "stopped");

    a.source("horn").play();
    frame();
    expect_level(mixed(mixer, 32).left, 0.5f, "again");

    // A destroyed object must take its voice with it: the mixer may not go on playing for a source
    // that is gone.
    a.world().destroy(a.source("horn").game_object());
    frame();
    EXPECT_EQ(mixer.voice_count(), 0u);
    expect_level(mixed(mixer, 32).left, 0.0f, "destroyed");
}

TEST_F(MixerTest, SourcesOfAnotherWorldAreNotHeard) {
    AudioWorld other;
    other.add_clip("level", std::vector<float>(AudioClip::kSampleRate, 0.5f));
    other.build(scene({0, 0, 0}));
    // The other world's source is playing by now, but the mixer is only ever given this test's
    // world, which has no sources. Mixers follow the world passed to update, not every source in
    // the process.
    other.frames(1, kDt);
    frame();
    EXPECT_EQ(mixer.voice_count(), 0u);
}

// Where the source stood when the frame began: one frame behind its time.
TEST_F(MixerTest, VoiceStartsWhereItsSourceIs) {
    const std::size_t n = AudioClip::kSampleRate;
    const auto clip = a.add_clip("ramp", ramp(n));
    a.build(scene({0, 0, 0}, std::nullopt, 1.0f, "ramp"));
    a.frames(6, 0.1f);  // 0.6 s into the clip
    mixer.update(a.world());
    const Stereo s = mixed(mixer, 4);
    // Six frames of 0.1 s put the source at 0.6 s; taking one frame off gives 0.5 s, which is
    // sample n * 5 / 10. The sample after it shows that the voice then steps on by one.
    EXPECT_NEAR(s.left[0], clip->samples[n * 5 / 10], 1e-4f);
    EXPECT_NEAR(s.left[1], clip->samples[n * 5 / 10 + 1], 1e-4f);
}

// A sound started during a frame is heard from its first sample, although
// its source is already a frame into it.
TEST_F(MixerTest, SoundStartedThisFrameKeepsItsAttack) {
    const auto clip = a.add_clip("ramp", ramp(AudioClip::kSampleRate));
    a.build(scene({0, 0, 0}, std::nullopt, 1.0f, "ramp"));
    frame();
    // The source's time is one frame on, and starting a voice a frame behind brings it back to
    // sample 0.
    EXPECT_GT(a.source("horn").time(), 0.0f);
    EXPECT_NEAR(mixed(mixer, 1).left[0], clip->samples[0], 1e-6f);
}

TEST_F(MixerTest, OneShotFallsSilentAtItsEndWithinABuffer) {
    const auto clip = a.add_clip("blip", ramp(100));
    a.build(scene({0, 0, 0}, std::nullopt, 1.0f, "blip", false));
    mixer.update(a.world());  // before any frame: the clip's first sample
    const Stereo s = mixed(mixer, 256);
    for (std::size_t i = 0; i < 100; ++i) ASSERT_NEAR(s.left[i], clip->samples[i], 1e-6f) << i;
    for (std::size_t i = 100; i < 256; ++i) ASSERT_EQ(s.left[i], 0.0f) << i;
    // No update ran in between, so the finished voice has to stay silent by itself and not start
    // the clip over.
    expect_level(mixed(mixer, 64).left, 0.0f, "next buffer");
}

// The audio runs behind the frame: when a one-shot's source reaches the end in
// game time, the voice still has part of the clip to play.
struct EndingCase {
    const char* label;
    bool stopped_by_call;
    // Whether the unplayed half of the clip still comes out. The source is no longer playing in
    // either case, so the mixer has to tell a clip that ran out from a call to stop.
    bool tail_heard;
};

void PrintTo(const EndingCase& c, std::ostream* os) { *os << c.label; }

class MixerEndingTest : public MixerTest, public ::testing::WithParamInterface<EndingCase> {};

TEST_P(MixerEndingTest, OneShotPlaysOutUnlessStopped) {
    const auto clip = a.add_clip("blip", ramp(1000));  // shorter than two frames
    a.build(scene({0, 0, 0}, std::nullopt, 1.0f, "blip", false));
    frame();
    // Leaves the voice at sample 500 of 1000. The second frame then takes the source past its end,
    // and if nobody stopped it the next buffer holds samples 500 to 999 followed by 100 frames of
    // silence.
    mixed(mixer, 500);
    if (GetParam().stopped_by_call) a.source("horn").stop();
    frame();
    ASSERT_FALSE(a.source("horn").is_playing());
    const Stereo s = mixed(mixer, 600);
    for (std::size_t i = 0; i < 500; ++i) {
        ASSERT_NEAR(s.left[i], GetParam().tail_heard ? clip->samples[500 + i] : 0.0f, 1e-6f) << i;
    }
    for (std::size_t i = 500; i < 600; ++i) ASSERT_EQ(s.left[i], 0.0f) << i;
    // Once the tail has played out, the next update removes the voice, so finished one-shots don't
    // pile up.
    frame();
    EXPECT_EQ(mixer.voice_count(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Endings, MixerEndingTest,
                         ::testing::Values(EndingCase{"reached_its_end", false, true},
                                           EndingCase{"stopped", true, false}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(MixerTest, LoopWrapsToItsFirstSample) {
    const auto clip = a.add_clip("blip", ramp(100));
    a.build(scene({0, 0, 0}, std::nullopt, 1.0f, "blip", true));
    mixer.update(a.world());
    const Stereo s = mixed(mixer, 256);
    // 256 frames cross the loop point twice: frame 100 is sample 0 again and frame 255 is sample
    // 55. The wrap drops and repeats no sample.
    for (std::size_t i = 0; i < 256; ++i)
        ASSERT_NEAR(s.left[i], clip->samples[i % 100], 1e-6f) << i;
}

TEST_F(MixerTest, VoiceKeepsItsPlaceFromFrameToFrame) {
    const auto clip = a.add_clip("ramp", ramp(AudioClip::kSampleRate));
    a.build(scene({0, 0, 0}, std::nullopt, 1.0f, "ramp"));
    mixer.update(a.world());
    mixed(mixer, 100);
    frame();  // the source moved on by a frame; the voice carries on from sample 100
    EXPECT_NEAR(mixed(mixer, 1).left[0], clip->samples[100], 1e-6f);
}

TEST_F(MixerTest, PausedGameSilencesVoicesAndResumesWhereTheyWere) {
    const auto clip = a.add_clip("ramp", ramp(AudioClip::kSampleRate));
    a.build(scene({0, 0, 0}, std::nullopt, 1.0f, "ramp"));
    mixer.update(a.world());
    mixed(mixer, 300);

    a.world().time().time_scale = 0.0f;
    frame();
    // Each line mixes a buffer of its own. The voice stays where it is through all of these paused
    // buffers, which is why sample 300 comes next after the game resumes.
    expect_level(mixed(mixer, 128).left, 0.0f, "paused");
    expect_level(mixed(mixer, 128).right, 0.0f, "paused");
    frame();
    expect_level(mixed(mixer, 128).left, 0.0f, "still paused");

    a.world().time().time_scale = 1.0f;
    frame();
    EXPECT_NEAR(mixed(mixer, 1).left[0], clip->samples[300], 1e-6f);
}

// A held game (an ad over it) is silent, its pause-proof screen sounds too,
// and every sound goes on from where it was held.
TEST_F(MixerTest, HeldGameSilencesEverySourceAndResumesWhereItWas) {
    const auto clip = a.add_clip("ramp", ramp(AudioClip::kSampleRate));
    for (const bool screen_sound : {false, true}) {
        SCOPED_TRACE(screen_sound ? "ignores the time scale" : "game sound");
        // A world and mixer of its own for each kind of sound, so neither a voice nor the held
        // flag carries over from one pass to the next.
        AudioWorld w;
        w.add_clip("ramp", clip->samples);
        w.build(std::string(R"({"objects": [{"name": "horn", "components": {"AudioSource": {)") +
                R"("clip": "ramp", "loop": true, "spatial": false, "ignore_time_scale": )" +
                (screen_sound ? "true" : "false") + "}}}]}");
        AudioMixer m;
        m.update(w.world());
        mixed(m, 300);
        w.world().time().held = true;
        w.frames(3, kDt);
        m.update(w.world());
        expect_level(mixed(m, 128).left, 0.0f, "held");
        expect_level(mixed(m, 128).right, 0.0f, "held");
        // Holding is separate from the time scale and leaves it alone. That is why it also
        // silences a source that ignores the time scale, which a scale of 0 would not.
        EXPECT_EQ(w.world().time().time_scale, 1.0f);

        w.world().time().held = false;
        w.frames(1, kDt);
        m.update(w.world());
        EXPECT_NEAR(mixed(m, 1).left[0], clip->samples[300], 1e-6f) << "from where it was";
    }
}

TEST_F(MixerTest, GainChangeRampsOverTheBuffer) {
    a.build(scene({0, 0, 2}, 0.0f));
    frame();
    // Settles the voice at full gain, since distance 2 equals min_distance, so the move to
    // distance 4 is a change from 0.5 to 0.25 for the next buffer to spread out.
    mixed(mixer, 64);
    a.source("horn").transform().set_position({0, 0, 4});  // half the gain
    frame();
    const Stereo s = mixed(mixer, 64);
    // The first frame has already left 0.5 but is not yet at 0.25, the last one arrives there, and
    // no frame rises in between. A jump at the buffer's start would be heard as a click.
    EXPECT_GT(s.left[0], 0.25f + 1e-3f);
    EXPECT_LT(s.left[0], 0.5f);
    EXPECT_NEAR(s.left[63], 0.25f, 1e-4f);
    for (std::size_t i = 1; i < 64; ++i) ASSERT_LE(s.left[i], s.left[i - 1]) << i;
}

// ---- The device ----------------------------------------------------------------

struct ClampCase {
    const char* label;
    std::vector<std::pair<float, float>> voices;  // clip level, volume
    float expected;
};

void PrintTo(const ClampCase& c, std::ostream* os) { *os << c.label; }

class OpenMixerTest : public ::testing::TestWithParam<ClampCase> {};

// The device's own thread mixes too; constant clips sound the same wherever
// either reader is in them.
TEST_P(OpenMixerTest, OpenDeviceMixesVoicesAndClamps) {
    // Set before the mixer opens, because SDL reads the driver's name when audio starts. The dummy
    // driver needs no sound hardware.
    ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
    LogCapture log;
    AudioWorld a;
    AudioMixer mixer;
    ASSERT_TRUE(mixer.open());
    EXPECT_TRUE(mixer.is_open());
    EXPECT_FALSE(log.contains("muted"));

    const ClampCase& c = GetParam();
    // Each voice gets its own clip and its own scene; every build adds to the world, so the
    // sources play together. With no camera they are at full gain, and the sum is held to -1..1:
    // 0.8 + 0.8 = 1.6 comes out as 1.
    for (std::size_t i = 0; i < c.voices.size(); ++i) {
        const std::string clip = "level" + std::to_string(i);
        a.add_clip(clip, std::vector<float>(AudioClip::kSampleRate, c.voices[i].first));
        std::ostringstream json;
        json << R"({"objects": [{"name": "s)" << i
             << R"(", "components": {"AudioSource": {"loop": true, "clip": ")" << clip
             << R"(", "volume": )" << c.voices[i].second << "}}}]}";
        a.build(json.str());
    }
    a.frames(1, kDt);
    mixer.update(a.world());
    EXPECT_EQ(mixer.voice_count(), c.voices.size());
    const Stereo s = mixed(mixer, 512);
    expect_level(s.left, c.expected, "left");
    expect_level(s.right, c.expected, "right");
}

INSTANTIATE_TEST_SUITE_P(
    Sums, OpenMixerTest,
    ::testing::Values(ClampCase{"one_voice", {{0.8f, 0.5f}}, 0.4f},
                      ClampCase{"two_voices_sum", {{0.3f, 1}, {0.2f, 1}}, 0.5f},
                      ClampCase{"loud_clamps_high", {{0.8f, 1}, {0.8f, 1}}, 1.0f},
                      ClampCase{"loud_clamps_low", {{-0.8f, 1}, {-0.8f, 1}}, -1.0f},
                      ClampCase{"opposites_cancel", {{0.8f, 1}, {-0.8f, 1}}, 0.0f}),
    [](const auto& info) { return std::string(info.param.label); });

// Exits 0 when two mixers fail to open three times and the log says so once.
[[noreturn]] void open_without_a_device() {
    setenv("SDL_AUDIODRIVER", "no_such_driver", 1);
    LogCapture log;
    AudioMixer first;
    AudioMixer second;
    // One mixer tries twice and another once, so the message has to be limited across the process,
    // not per mixer.
    const int opened = int(first.open()) + int(first.open()) + int(second.open());
    const int said = log.count("No audio device; running muted");
    std::fprintf(stderr, "opened %d, said %d, lines %zu\n", opened, said, log.lines().size());
    // The line total must be 1 as well, so no other message may be logged. _Exit ends the process
    // at once, without running destructors or exit handlers.
    std::_Exit(opened == 0 && said == 1 && log.lines().size() == 1 ? 0 : 1);
}

// Runs in a fresh process of its own, so "once per process" starts from nothing.
TEST(NoAudioDeviceDeathTest, OpenFailsAndTheLogSaysSoOnce) {
    // This style runs the test binary again for the child instead of only forking, so a message
    // already logged by an earlier test doesn't count.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(open_without_a_device(), ::testing::ExitedWithCode(0), "");
}

TEST(NoAudioDeviceTest, MutedMixerStillTracksWhatPlays) {
    ScopedEnv driver("SDL_AUDIODRIVER", "no_such_driver");
    LogCapture log;
    AudioMixer mixer;
    ASSERT_FALSE(mixer.open());
    AudioWorld a;
    a.build(
        R"({"objects": [{"name": "wreck", "components": {"AudioSource": {"clip": "crash", "loop": true}}}]})");
    // Two seconds of game time. Update keeps the voice list going although open failed, and the
    // looping source is still playing at the end.
    for (int i = 0; i < 120; ++i) {
        a.frames(1, kDt);
        mixer.update(a.world());
    }
    EXPECT_TRUE(a.source("wreck").is_playing());
    EXPECT_EQ(mixer.voice_count(), 1u);
}

}  // namespace
