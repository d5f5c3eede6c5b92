#include "platform/audio/audio_mixer.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/audio/audio_source.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/world.h"

namespace engine {
namespace {

// How far a source to one side leaves the centre: at 0.7 the far ear still
// hears 30 %, which sounds more natural on headphones than a hard pan.
constexpr float kPanWidth = 0.7f;
constexpr float kMaxRate = 8.0f;
constexpr int kDeviceFrames = 1024;  // about 23 ms a callback

void say_muted_once() {
    static std::atomic<bool> said{false};
    if (!said.exchange(true)) log::write("No audio device; running muted");
}

}  // namespace

AudioMixer::Gains AudioMixer::gains;

float AudioMixer::group_gain(AudioSource::Group group) {
    const float own = group == AudioSource::Group::engine ? gains.engine : gains.effects;
    return std::clamp(gains.master, 0.0f, 1.0f) * std::clamp(own, 0.0f, 1.0f);
}

AudioMixer::~AudioMixer() {
    if (!device_) return;
    // Waits for a running callback, so nothing touches this mixer afterwards.
    SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool AudioMixer::open() {
    if (device_) return true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        say_muted_once();
        return false;
    }
    SDL_AudioSpec want{};
    want.freq = AudioClip::kSampleRate;
    want.format = AUDIO_F32SYS;
    want.channels = kChannels;
    want.samples = kDeviceFrames;
    want.callback = &AudioMixer::callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    // No allowed changes: SDL converts to whatever the hardware wants.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (!device_) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        say_muted_once();
        return false;
    }
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

void AudioMixer::lock() const {
    if (device_) SDL_LockAudioDevice(device_);
}

void AudioMixer::unlock() const {
    if (device_) SDL_UnlockAudioDevice(device_);
}

std::size_t AudioMixer::voice_count() const {
    lock();
    const std::size_t count = voices_.size();
    unlock();
    return count;
}

void AudioMixer::update(World& world) {
    const GameObject* listener = world.find("Main Camera");
    const glm::vec3 ear = listener ? listener->transform().position() : glm::vec3(0.0f);
    const glm::quat ear_rotation =
        listener ? listener->transform().rotation() : glm::quat(1, 0, 0, 0);
    const float scale = std::clamp(world.time().scale(), 0.0f, kMaxRate);
    // A held game is silent and still through and through, its screen sounds
    // too, so each resumes where it was.
    const bool silent = world.time().held;

    // Everything that needs the scene is worked out before taking the lock.
    // A source that is not playing still gets an entry (without a clip): its
    // one-shot voice may have a tail left to play.
    std::vector<Voice> wanted;
    for (AudioSource* source : AudioSource::live_sources()) {
        if (&source->world() != &world || !source->active_and_enabled()) continue;
        const bool sounding = source->is_playing() && source->clip;
        if (!sounding && source->play_count_ == 0) continue;
        Voice v;
        v.source = source->id_;
        v.play_count = source->play_count_;
        v.stop_count = source->stop_count_;
        if (sounding) v.clip = source->clip;
        // From where the source was when this frame began: a sound started
        // during the frame (its time already one frame in) keeps its attack.
        v.cursor = std::max(0.0, static_cast<double>(source->time()) - source->last_advance_) *
                   AudioClip::kSampleRate;
        const bool own_clock = source->ignore_time_scale && !silent;
        v.rate = std::min((own_clock ? 1.0f : scale) * source->playback_rate(), kMaxRate);
        v.loop = source->loop;
        float gain = silent ? 0.0f : std::clamp(source->volume, 0.0f, 1.0f);
        float pan = 0.0f;
        if (listener && source->spatial && !silent) {
            gain = source->gain_from(ear);
            const glm::vec3 heard =
                glm::inverse(ear_rotation) * (source->transform().position() - ear);
            const float distance = glm::length(heard);
            if (distance > 1e-4f) pan = kPanWidth * std::clamp(heard.x / distance, -1.0f, 1.0f);
        }
        gain *= group_gain(source->group);
        v.target_left = gain * std::min(1.0f, 1.0f - pan);
        v.target_right = gain * std::min(1.0f, 1.0f + pan);
        v.left = v.target_left;
        v.right = v.target_right;
        wanted.push_back(std::move(v));
    }

    // Both lists are sorted by source id. A voice already sounding keeps its
    // place in the clip and ramps to its new gains; a new one starts where its
    // source is. A one-shot whose source reached the end in game time plays
    // on to its last sample, since the audio runs a little behind the frame;
    // stop(), play() again, disabling or destroying the source cut it.
    lock();
    auto old = voices_.begin();
    for (Voice& v : wanted) {
        while (old != voices_.end() && old->source < v.source) ++old;
        const bool same_play = old != voices_.end() && old->source == v.source &&
                               old->play_count == v.play_count && old->stop_count == v.stop_count;
        if (!v.clip) {
            if (same_play && !old->loop && !old->finished) {
                // Moved, not copied: no reference count changes under the lock.
                v.clip = std::move(old->clip);
                v.cursor = old->cursor;
                v.left = old->left;
                v.right = old->right;
            }
            continue;
        }
        if (!same_play || old->clip != v.clip) continue;
        v.cursor = old->cursor;
        v.finished = old->finished;
        v.left = old->left;
        v.right = old->right;
    }
    std::erase_if(wanted, [](const Voice& v) { return !v.clip; });
    voices_.swap(wanted);
    unlock();
    // `wanted` now holds last frame's voices; their clips are released here,
    // outside the lock.
}

void AudioMixer::callback(void* self, std::uint8_t* stream, int bytes) {
    const int frames = bytes / static_cast<int>(kChannels * sizeof(float));
    static_cast<AudioMixer*>(self)->mix_unlocked(reinterpret_cast<float*>(stream), frames);
}

void AudioMixer::mix(float* out, int frames) {
    lock();
    mix_unlocked(out, frames);
    unlock();
}

void AudioMixer::mix_unlocked(float* out, int frames) {
    if (frames <= 0) return;
    const std::size_t values = static_cast<std::size_t>(frames) * kChannels;
    std::fill(out, out + values, 0.0f);
    for (Voice& voice : voices_) mix_voice(voice, out, frames);
    for (std::size_t i = 0; i < values; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

void AudioMixer::mix_voice(Voice& voice, float* out, int frames) {
    const std::vector<float>& s = voice.clip->samples;
    if (voice.finished || s.empty() || voice.rate <= 0.0f) {
        // Paused: the voice keeps its place and makes no sound.
        voice.left = voice.target_left;
        voice.right = voice.target_right;
        return;
    }
    const double length = static_cast<double>(s.size());
    // Gains move to their new values over the buffer, so changes do not click.
    const float step_left = (voice.target_left - voice.left) / static_cast<float>(frames);
    const float step_right = (voice.target_right - voice.right) / static_cast<float>(frames);
    float left = voice.left;
    float right = voice.right;
    for (int i = 0; i < frames; ++i) {
        if (voice.cursor >= length) {
            if (!voice.loop) {
                voice.finished = true;
                break;
            }
            voice.cursor = std::fmod(voice.cursor, length);
        }
        const std::size_t at = static_cast<std::size_t>(voice.cursor);
        const std::size_t after = at + 1 < s.size() ? at + 1 : (voice.loop ? 0 : at);
        const float fraction = static_cast<float>(voice.cursor - static_cast<double>(at));
        const float value = s[at] + (s[after] - s[at]) * fraction;
        left += step_left;
        right += step_right;
        out[2 * i] += value * left;
        out[2 * i + 1] += value * right;
        voice.cursor += voice.rate;
    }
    voice.left = voice.target_left;
    voice.right = voice.target_right;
}

}  // namespace engine
