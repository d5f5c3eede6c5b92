// A recorded sound check: the windowed game, paced to the clock, plays into
// SDL's disk audio driver while the script drives off from the garage and
// holds the throttle; the recording's engine tone is low at idle and high at
// top speed, and louder under throttle.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "support/game_process.h"
#include "support/test_world.h"

namespace {

namespace fs = std::filesystem;

constexpr int kRate = 44100;
constexpr const char* kTenSeconds = "money, crystal - save";  // the wallet's first save, at 10 s

std::vector<float> read_left_channel(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<float> stereo;
    float frame[2];
    while (in.read(reinterpret_cast<char*>(frame), sizeof frame)) stereo.push_back(frame[0]);
    return stereo;
}

float rms(const std::vector<float>& s, std::size_t from, std::size_t count) {
    double sum = 0.0;
    for (std::size_t i = from; i < from + count; ++i) sum += double{s[i]} * s[i];
    return static_cast<float>(std::sqrt(sum / static_cast<double>(count)));
}

// [Units: Hz] the engine's base tone between 25 and 150 Hz (idle to redline),
// by autocorrelation. Two or three periods correlate as well as one, so the
// shortest lag close to the best is the tone, not a subharmonic of it.
float engine_tone(const std::vector<float>& s, std::size_t from, std::size_t count) {
    std::vector<std::pair<int, double>> correlations;
    double best = 0.0;
    for (int lag = kRate / 150; lag <= kRate / 25; lag += 2) {
        double c = 0.0;
        for (std::size_t i = from; i + static_cast<std::size_t>(lag) < from + count; i += 2) {
            c += double{s[i]} * s[i + static_cast<std::size_t>(lag)];
        }
        // Longer lags overlap less of the window; weigh that back in.
        c /= static_cast<double>(count - static_cast<std::size_t>(lag));
        correlations.emplace_back(lag, c);
        best = std::max(best, c);
    }
    if (best <= 0.0) return 0.0f;
    for (std::size_t i = 1; i + 1 < correlations.size(); ++i) {
        const auto [lag, c] = correlations[i];
        const bool peak = c >= correlations[i - 1].second && c >= correlations[i + 1].second;
        if (peak && c >= 0.9 * best) return static_cast<float>(kRate) / static_cast<float>(lag);
    }
    return 0.0f;
}

TEST(SoundCheck, EngineRisesWithSpeedInTheRecording) {
    if (const std::string why = testing_support::prepare_offscreen_runs("disk"); !why.empty()) {
        GTEST_SKIP() << why;
    }
    testing_support::TempDir dir;
    const fs::path recording = dir.path() / "sound.raw";
    const fs::path script = dir.path() / "drive.txt";
    {
        std::ofstream out(script);
        out << "at 0.3 press button_back\nat 2.5 axis Vertical 1 for 20\n";
    }
    setenv("SDL_DISKAUDIOFILE", recording.c_str(), 1);
    std::string output;
    // Paced to the clock (no --seconds), so the recording follows game time.
    const int code = testing_support::run_game_until(
        {"--settings", testing_support::quiet_ads_settings().string(), "--scene", "2", "--data-dir",
         (dir.path() / "data").string(), "--input", script.string()},
        kTenSeconds, std::chrono::milliseconds(500), output);
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILE");
    ASSERT_EQ(code, 0) << output;

    const std::vector<float> left = read_left_channel(recording);
    ASSERT_GT(left.size(), static_cast<std::size_t>(8 * kRate)) << "recording too short\n"
                                                                << output;
    // The engine starts with the drive: the first stretch loud enough to be it.
    const std::size_t window = kRate / 4;
    std::size_t start = 0;
    while (start + window < left.size() && rms(left, start, window) < 0.01f) start += window / 4;
    ASSERT_LT(start + 8 * kRate, left.size()) << "no engine heard";
    const std::size_t idle_at = start + kRate / 2;   // the garage's click is over
    const std::size_t top_at = left.size() - kRate;  // flat out, the last second
    const float idle_tone = engine_tone(left, idle_at, window);
    const float top_tone = engine_tone(left, top_at, window);
    const float idle_level = rms(left, idle_at, window);
    const float top_level = rms(left, top_at, window);
    std::printf("engine at idle %.0f Hz, level %.3f; flat out %.0f Hz, level %.3f\n", idle_tone,
                idle_level, top_tone, top_level);
    EXPECT_GT(top_tone, 1.8f * idle_tone);
    EXPECT_GT(top_level, 1.3f * idle_level);
}

}  // namespace
