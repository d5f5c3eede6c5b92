#pragma once

#include <cstdint>
#include <glm/vec3.hpp>
#include <memory>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/core/class_registry.h"
#include "platform/core/component.h"

namespace engine {

// Gain of a sound `distance` metres from the listener: 1 within min_distance,
// then min_distance / distance, held at its max_distance value farther out.
float distance_gain(float distance, float min_distance, float max_distance);

// Plays a clip from its object's position. The play state lives here and
// advances with the world's (scaled) frame time times the pitch, so a paused
// game holds its sounds (unless they ignore the time scale) and headless runs
// keep the same state as windowed ones; the mixer only follows it.
class AudioSource : public Component {
public:
    std::shared_ptr<AudioClip> clip;
    bool play_on_awake = true;
    bool loop = false;
    float volume = 1.0f;          // [Limit: 0..1]
    float min_distance = 1.0f;    // full volume within [Units: m]
    float max_distance = 500.0f;  // no quieter beyond [Units: m]
    float pitch = 1.0f;           // [Limit: 0.05..4] playback speed; raises the tone with it
    // Plays on while the game is paused (time scale 0): menus, the pause
    // screen. A held game (a shown ad) stops it all the same.
    bool ignore_time_scale = false;
    // False: a screen sound (interface clicks) at its volume in both ears,
    // wherever its object is.
    bool spatial = true;
    // Which of the mixer's volume controls also scales it (set by code).
    enum class Group { effects, engine };
    Group group = Group::effects;

    static void describe(ClassBuilder<AudioSource>& c);

    AudioSource();
    ~AudioSource() override;

    void awake();
    void update();

    // Starts the clip from its beginning, also when it is already playing.
    // Without a clip nothing plays.
    void play();
    void stop();
    bool is_playing() const { return playing_; }
    // Seconds into the clip; 0 when stopped.
    float time() const { return time_; }
    // pitch clamped to its limits.
    float playback_rate() const;

    // volume (clamped), times distance_gain from `listener` when spatial.
    float gain_from(const glm::vec3& listener) const;

private:
    friend class AudioMixer;

    void end();

    // Every source alive in the process, oldest first; main thread only.
    static const std::vector<AudioSource*>& live_sources();

    std::uint64_t id_;
    // Tell the mixer that play() restarted the clip, or stop() cut it short.
    std::uint64_t play_count_ = 0;
    std::uint64_t stop_count_ = 0;
    bool playing_ = false;
    float time_ = 0.0f;
    float last_advance_ = 0.0f;  // [Units: s of the clip] the last update moved time_ by
};

}  // namespace engine
