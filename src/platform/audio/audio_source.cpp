/*
 * Keeps each sound source's play state in game time and works out its loudness; the mixer turns
 * that into audio. play() starts the clock, update() advances it by frame time times pitch, and
 * end() resets it. Sources join a process-wide list on construction and leave it on destruction.
 * The mixer walks that list and compares play and stop counts to tell a restart or a cut from a
 * natural end.
 */
#include "platform/audio/audio_source.h"

#include <algorithm>
#include <cmath>

#include "platform/core/game_object.h"
#include "platform/core/world.h"

namespace engine {
namespace {

std::vector<AudioSource*>& registry_of_live_sources() {
    static std::vector<AudioSource*> sources;
    return sources;
}

constexpr float kMinPitch = 0.05f;
constexpr float kMaxPitch = 4.0f;

std::uint64_t next_source_id() {
    static std::uint64_t next = 0;
    return ++next;
}

}  // namespace

float distance_gain(float distance, float min_distance, float max_distance) {
    // A zero or negative near distance would divide by zero; treat it as a centimetre.
    const float near = std::max(min_distance, 0.01f);
    // Keeps the clamp bounds in order when max_distance is below min_distance.
    const float far = std::max(max_distance, near);
    // With limits 2 and 10, a distance of 5 gives 0.4, and anything past 10 stays at 0.2.
    return near / std::clamp(distance, near, far);
}

void AudioSource::describe(ClassBuilder<AudioSource>& c) {
    c.field("clip", &AudioSource::clip)
        .field("play_on_awake", &AudioSource::play_on_awake)
        .field("loop", &AudioSource::loop)
        .field("volume", &AudioSource::volume)
        .field("min_distance", &AudioSource::min_distance)
        .field("max_distance", &AudioSource::max_distance)
        .field("pitch", &AudioSource::pitch)
        .field("ignore_time_scale", &AudioSource::ignore_time_scale)
        .field("spatial", &AudioSource::spatial);
    c.operation("play", &AudioSource::play).operation("stop", &AudioSource::stop);
}

AudioSource::AudioSource() : id_(next_source_id()) {
    // Ids only grow, so the list stays sorted by id.
    registry_of_live_sources().push_back(this);
}

AudioSource::~AudioSource() { std::erase(registry_of_live_sources(), this); }

const std::vector<AudioSource*>& AudioSource::live_sources() { return registry_of_live_sources(); }

void AudioSource::awake() {
    if (play_on_awake) play();
}

void AudioSource::update() {
    if (!playing_) return;
    const float length = clip ? clip->duration() : 0.0f;
    if (length <= 0.0f) {
        end();
        return;
    }
    const Time& clock = world().time();
    // Stored because the mixer subtracts it from time() to start a new voice where the frame
    // began.
    last_advance_ =
        (ignore_time_scale && !clock.held ? clock.unscaled_delta_time : clock.delta_time) *
        playback_rate();
    time_ += last_advance_;
    if (time_ < length) return;
    if (loop) {
        // Carries the overshoot into the next pass: 2.1 s into a 2 s clip becomes 0.1 s.
        time_ = std::fmod(time_, length);
    } else {
        end();
    }
}

void AudioSource::play() {
    if (!clip || clip->samples.empty()) {
        stop();
        return;
    }
    playing_ = true;
    time_ = 0.0f;
    last_advance_ = 0.0f;
    ++play_count_;
}

void AudioSource::stop() {
    // Counted here and not in end(), so a one-shot that runs out leaves the count alone and the
    // mixer lets its tail sound.
    ++stop_count_;
    end();
}

void AudioSource::end() {
    playing_ = false;
    time_ = 0.0f;
    last_advance_ = 0.0f;
}

float AudioSource::playback_rate() const {
    // A NaN would pass through clamp unchanged, so a non-finite pitch plays at normal speed.
    return std::isfinite(pitch) ? std::clamp(pitch, kMinPitch, kMaxPitch) : 1.0f;
}

float AudioSource::gain_from(const glm::vec3& listener) const {
    if (!spatial) return std::clamp(volume, 0.0f, 1.0f);
    const float distance = glm::length(transform().position() - listener);
    return std::clamp(volume, 0.0f, 1.0f) * distance_gain(distance, min_distance, max_distance);
}

}  // namespace engine
