#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"

namespace engine {

class World;

// Plays the world's sounding AudioSources on the default output device
// (float32 stereo at AudioClip::kSampleRate). SDL's audio thread calls the
// mixer; everything else runs on the main thread and locks the device around
// each change of the voice list.
//
// Per frame, in the world's after_present phase (a window's frame joins it): update(world).
class AudioMixer {
public:
    static constexpr int kChannels = 2;

    // The player's volume controls, 0..1 each: every source is scaled by
    // `master` and by its group's gain. Kept for the whole process, so a
    // headless run (no mixer) still holds what a window would play.
    struct Gains {
        float master = 1.0f;
        float engine = 1.0f;
        float effects = 1.0f;
    };
    static Gains gains;
    static float group_gain(AudioSource::Group group);

    AudioMixer() = default;
    AudioMixer(const AudioMixer&) = delete;
    AudioMixer& operator=(const AudioMixer&) = delete;
    ~AudioMixer();

    // Opens the default output device and starts it. Without one the mixer
    // stays muted, says so in the log once per process, and returns false.
    bool open();
    bool is_open() const { return device_ != 0; }

    // Takes the playing sources of `world` as this frame's voices: gain from
    // the distance to the object named "Main Camera" (full without one), pan
    // from where the source lies relative to that object, playback rate from
    // the source's pitch times the world's time scale (0 holds the voice
    // silent) unless the source ignores the time scale. A held world (a
    // shown ad) is silent, every source. Works muted too.
    void update(World& world);

    // Writes `frames` interleaved stereo frames: every voice summed, clamped
    // to -1..1. What the device plays; callable directly while it runs.
    void mix(float* out, int frames);

    std::size_t voice_count() const;

private:
    struct Voice {
        std::uint64_t source = 0;
        std::uint64_t play_count = 0;
        std::uint64_t stop_count = 0;
        std::shared_ptr<const AudioClip> clip;  // null only while update() sorts voices
        double cursor = 0.0;                    // [Units: samples into the clip]
        float rate = 1.0f;                      // clip samples per output frame
        bool loop = false;
        bool finished = false;  // a one-shot ran off its end
        float left = 0.0f, right = 0.0f;
        float target_left = 0.0f, target_right = 0.0f;
    };

    static void callback(void* self, std::uint8_t* stream, int bytes);
    void mix_unlocked(float* out, int frames);
    static void mix_voice(Voice& voice, float* out, int frames);
    void lock() const;
    void unlock() const;

    std::uint32_t device_ = 0;
    std::vector<Voice> voices_;  // sorted by source id
};

}  // namespace engine
