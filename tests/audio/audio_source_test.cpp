/*
 * Checks how an AudioSource moves through its clip as world frames run, and how distance_gain
 * falls with distance. A typical source test adds a constant-valued clip to an AudioWorld, builds
 * a one-object scene naming it, runs frames, then reads is_playing() and time(). The clip has to
 * be added before build(), since that is when the scene's sound names are checked against the
 * world's assets. No mixer takes part, so frames alone move the play time.
 */
#include "platform/audio/audio_source.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "audio/audio_world.h"

namespace {

using audio_testing::AudioWorld;
using engine::AudioClip;
using engine::AudioSource;

// Four frames reach 0.4 s and a fifth reaches 0.5 s, so the tone's end lies half a frame from both
// and float rounding cannot decide whether it has ended.
constexpr float kDt = 0.1f;
// 0.45 s: no frame of kDt lands exactly on the end.
const std::size_t kToneSamples = AudioClip::kSampleRate * 45 / 100;

// The clip name goes into the JSON unescaped, so it must not contain quotes or backslashes.
std::string source_scene(bool loop, bool play_on_awake = true, const char* clip = "tone") {
    return std::string(
               R"({"objects": [{"name": "horn", "components": {"AudioSource": {"clip": ")") +
           clip + R"(", "loop": )" + (loop ? "true" : "false") + R"(, "play_on_awake": )" +
           (play_on_awake ? "true" : "false") + "}}}]}";
}

struct PlayCase {
    // Becomes part of the test's name, so it may hold only letters, digits and underscores and
    // must be unique within the suite.
    const char* label;
    bool loop;
    int frames;  // of kDt
    bool playing;
    // Position within the clip, not the total time played.
    float time;  // [Units: s]
};

// GoogleTest finds this by argument-dependent lookup and prints the label in failure messages
// instead of the struct's raw bytes.
void PrintTo(const PlayCase& c, std::ostream* os) { *os << c.label; }

class PlayStateTest : public ::testing::TestWithParam<PlayCase> {};

TEST_P(PlayStateTest, AdvancesWithFrameTime) {
    const PlayCase& c = GetParam();
    AudioWorld a;
    a.add_clip("tone", std::vector<float>(kToneSamples, 0.5f));
    a.build(source_scene(c.loop));
    a.frames(c.frames, kDt);
    const AudioSource& s = a.source("horn");
    EXPECT_EQ(s.is_playing(), c.playing);
    EXPECT_NEAR(s.time(), c.time, 1e-4f);
}

// Five looping frames give 0.5 - 0.45 = 0.05 s, and twelve give 1.2 - 2 * 0.45 = 0.3 s, so the
// overshoot carries into the next round. A one-shot goes back to 0 when it ends instead of resting
// at its end.
INSTANTIATE_TEST_SUITE_P(
    Frames, PlayStateTest,
    ::testing::Values(PlayCase{"one_shot_before_its_end", false, 4, true, 0.4f},
                      PlayCase{"one_shot_past_its_end_stops", false, 5, false, 0.0f},
                      PlayCase{"one_shot_stays_stopped", false, 20, false, 0.0f},
                      PlayCase{"loop_wraps_at_its_end", true, 5, true, 0.05f},
                      PlayCase{"loop_wraps_again", true, 12, true, 0.3f}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(AudioSourceTest, WithoutPlayOnAwakeItWaitsForPlay) {
    AudioWorld a;
    a.add_clip("tone", std::vector<float>(kToneSamples, 0.5f));
    a.build(source_scene(false, false));
    a.frames(2, kDt);
    AudioSource& s = a.source("horn");
    EXPECT_FALSE(s.is_playing());
    EXPECT_EQ(s.time(), 0.0f);

    // The two frames before this must not count: the time expected below is 0.2 s, not 0.4 s.
    s.play();
    a.frames(2, kDt);
    EXPECT_TRUE(s.is_playing());
    EXPECT_NEAR(s.time(), 0.2f, 1e-4f);
}

TEST(AudioSourceTest, StopResetsAndPlayRestartsFromTheBeginning) {
    AudioWorld a;
    a.add_clip("tone", std::vector<float>(kToneSamples, 0.5f));
    a.build(source_scene(true));
    AudioSource& s = a.source("horn");
    a.frames(3, kDt);

    s.play();  // while playing: back to the start
    EXPECT_TRUE(s.is_playing());
    EXPECT_EQ(s.time(), 0.0f);
    a.frames(1, kDt);
    EXPECT_NEAR(s.time(), 0.1f, 1e-4f);

    // The source loops, so it cannot have ended by itself: only stop() explains the state checked
    // below.
    s.stop();
    a.frames(2, kDt);
    EXPECT_FALSE(s.is_playing());
    EXPECT_EQ(s.time(), 0.0f);
}

TEST(AudioSourceTest, ScenePlaysAndStopsThroughItsOperations) {
    AudioWorld a;
    a.add_clip("tone", std::vector<float>(kToneSamples, 0.5f));
    a.build(source_scene(true, false));
    AudioSource& s = a.source("horn");
    const auto& operations = s.class_info()->operations;
    // These must be ASSERTs, because the calls below dereference what find() returns without
    // checking it.
    ASSERT_TRUE(operations.contains("play"));
    ASSERT_TRUE(operations.contains("stop"));
    operations.find("play")->second(s);
    EXPECT_TRUE(s.is_playing());
    operations.find("stop")->second(s);
    EXPECT_FALSE(s.is_playing());
}

TEST(AudioSourceTest, WithoutAClipNothingPlays) {
    AudioWorld a;
    a.build(R"({"objects": [{"name": "horn", "components": {"AudioSource": {"clip": null}}}]})");
    AudioSource& s = a.source("horn");
    s.play();
    a.frames(3, kDt);
    EXPECT_FALSE(s.is_playing());
    EXPECT_EQ(s.time(), 0.0f);
}

TEST(AudioSourceTest, LoopingCrashFromTheSceneKeepsPlaying) {
    AudioWorld a;
    // No clip is added here: "crash" is one of the sounds the game makes itself.
    a.build(source_scene(true, true, "crash"));
    a.frames(100, 1.0f / 60.0f);  // several times the clip's length
    const AudioSource& s = a.source("horn");
    EXPECT_TRUE(s.is_playing());
    // About 1.67 s have been played, so a time below the clip's length shows that it wrapped.
    EXPECT_LT(s.time(), s.clip->duration());
}

// ---- Game time -----------------------------------------------------------------

TEST(AudioSourceTest, PausedGameHoldsThePlayTimeAndResumesFromIt) {
    AudioWorld a;
    a.add_clip("tone", std::vector<float>(kToneSamples, 0.5f));
    a.build(source_scene(false));
    a.frames(2, kDt);
    AudioSource& s = a.source("horn");

    a.world().time().time_scale = 0.0f;
    a.frames(50, kDt);  // far beyond the clip's end in real time
    EXPECT_TRUE(s.is_playing());
    EXPECT_NEAR(s.time(), 0.2f, 1e-4f);

    a.world().time().time_scale = 1.0f;
    // One frame adds 0.1 s to the held 0.2 s; none of the paused time is caught up.
    a.frames(1, kDt);
    EXPECT_NEAR(s.time(), 0.3f, 1e-4f);
}

TEST(AudioSourceTest, HalfSpeedGameTakesTwiceTheFramesToEnd) {
    AudioWorld a;
    a.add_clip("tone", std::vector<float>(kToneSamples, 0.5f));
    a.build(source_scene(false));
    a.world().time().time_scale = 0.5f;
    a.frames(8, kDt);  // 0.4 s of game time
    EXPECT_TRUE(a.source("horn").is_playing());
    // Ten frames at half speed make 0.5 s of game time, just past the 0.45 s end.
    a.frames(2, kDt);
    EXPECT_FALSE(a.source("horn").is_playing());
}

TEST(AudioSourceTest, DisabledSourceHoldsItsPlace) {
    AudioWorld a;
    a.add_clip("tone", std::vector<float>(kToneSamples, 0.5f));
    a.build(source_scene(true));
    AudioSource& s = a.source("horn");
    a.frames(1, kDt);
    s.game_object().set_active(false);
    // These frames would bring the time to 0.4 s if an inactive object's source still advanced.
    a.frames(3, kDt);
    EXPECT_NEAR(s.time(), 0.1f, 1e-4f);
    s.game_object().set_active(true);
    a.frames(1, kDt);
    EXPECT_NEAR(s.time(), 0.2f, 1e-4f);
}

// ---- Distance ------------------------------------------------------------------

struct GainCase {
    const char* label;
    float distance;  // [Units: m]
    float expected;
};

void PrintTo(const GainCase& c, std::ostream* os) { *os << c.label; }

class DistanceGainTest : public ::testing::TestWithParam<GainCase> {};

// min_distance 2, max_distance 20.
TEST_P(DistanceGainTest, InverseDistanceBeyondTheNearRadius) {
    EXPECT_NEAR(engine::distance_gain(GetParam().distance, 2.0f, 20.0f), GetParam().expected,
                1e-5f);
}

// Beyond the near radius the gain is min / distance: 2 / 4 = 0.5 and 2 / 20 = 0.1. Past the far
// radius it stays at 0.1 and does not drop to silence.
INSTANTIATE_TEST_SUITE_P(
    Distances, DistanceGainTest,
    ::testing::Values(GainCase{"at_the_source", 0.0f, 1.0f}, GainCase{"inside_min", 1.0f, 1.0f},
                      GainCase{"at_min", 2.0f, 1.0f}, GainCase{"twice_min", 4.0f, 0.5f},
                      GainCase{"at_max", 20.0f, 0.1f}, GainCase{"beyond_max_holds", 80.0f, 0.1f}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(DistanceGainLimitsTest, NonsenseRadiiGiveAFiniteGain) {
    // Both radii zero, a negative near radius, and a far radius inside the near one. Plain min /
    // distance would already go negative for the second pair, at -3 / 7.
    const std::initializer_list<std::pair<float, float>> radii{
        {0.0f, 0.0f}, {-3.0f, 10.0f}, {5.0f, 1.0f}};
    for (const auto& [min, max] : radii) {
        const float g = engine::distance_gain(7.0f, min, max);
        EXPECT_TRUE(std::isfinite(g)) << min << " " << max;
        EXPECT_GE(g, 0.0f);
        EXPECT_LE(g, 1.0f);
    }
}

}  // namespace
