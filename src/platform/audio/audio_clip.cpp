#include "platform/audio/audio_clip.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <numbers>
#include <string>

#include "platform/core/json_text.h"
#include "platform/core/log.h"
#include "platform/os/paths.h"
#include "platform/os/read_file.h"

namespace engine {
namespace {

constexpr float kRate = static_cast<float>(AudioClip::kSampleRate);
constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;
// Sounds are effects and loops, not music; this keeps a stray huge file from
// taking the game's memory (about three minutes of 16-bit stereo).
constexpr std::size_t kMaxWavBytes = std::size_t{32} << 20;
// Room for the chunks around the samples (names, cue points).
constexpr std::size_t kMaxWavFileBytes = kMaxWavBytes + (std::size_t{1} << 20);
// What the samples may become at the mixer's rate: the longest file above,
// and the buffer SDL converts in (from 1 Hz it asks for some 100000 bytes of
// room for each byte of the file).
constexpr std::uint64_t kMaxClipSeconds = 200;
constexpr std::uint64_t kMaxConvertBytes = std::uint64_t{256} << 20;
// Beyond 7.1 surround, and beyond any recorder's rate, a header is damage.
constexpr int kMaxChannels = 8;
constexpr int kMaxSourceRate = 384000;  // [Units: Hz]

std::size_t sample_count(float seconds) {
    return static_cast<std::size_t>(std::lround(seconds * kRate));
}

// Fixed-seed noise, so every run of the game makes the same sounds.
class Noise {
public:
    float next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return static_cast<float>(state_) / 2147483648.0f - 1.0f;
    }

private:
    std::uint32_t state_ = 0x9e3779b9u;
};

// Scales to the given peak; a generator bug that makes silence stays silent.
void normalise(std::vector<float>& s, float peak) {
    float highest = 0.0f;
    for (float v : s) highest = std::max(highest, std::abs(v));
    if (highest <= 0.0f) return;
    for (float& v : s) v *= peak / highest;
}

// Short linear ramps at both ends so the clip starts, ends and loops without a click.
void fade_edges(std::vector<float>& s, float in_seconds, float out_seconds) {
    const std::size_t in = std::min(sample_count(in_seconds), s.size());
    const std::size_t out = std::min(sample_count(out_seconds), s.size());
    for (std::size_t i = 0; i < in; ++i) s[i] *= static_cast<float>(i) / static_cast<float>(in);
    for (std::size_t i = 0; i < out; ++i) {
        s[s.size() - 1 - i] *= static_cast<float>(i) / static_cast<float>(out);
    }
}

std::vector<float> make_clip(float seconds, const std::function<float(float t)>& wave) {
    std::vector<float> s(sample_count(seconds));
    for (std::size_t i = 0; i < s.size(); ++i) s[i] = wave(static_cast<float>(i) / kRate);
    return s;
}

// A decaying note with a little third harmonic, so small speakers carry it.
float bell(float t, float start, float frequency, float decay) {
    if (t < start) return 0.0f;
    const float u = t - start;
    const float attack = std::min(u / 0.002f, 1.0f);
    const float phase = kTwoPi * frequency * u;
    return attack * std::exp(-u / decay) * (std::sin(phase) + 0.3f * std::sin(3.0f * phase));
}

std::vector<float> synth_click() {
    auto s = make_clip(
        0.03f, [](float t) { return std::sin(kTwoPi * 2000.0f * t) * std::exp(-t / 0.004f); });
    fade_edges(s, 0.0f, 0.005f);
    normalise(s, 0.6f);
    return s;
}

// A falling low thump under filtered noise; fades at both ends so it loops.
std::vector<float> synth_crash() {
    Noise noise;
    float filtered = 0.0f;
    float phase = 0.0f;
    std::vector<float> s(sample_count(0.5f));
    for (std::size_t i = 0; i < s.size(); ++i) {
        const float t = static_cast<float>(i) / kRate;
        const float pitch = 40.0f + 50.0f * std::exp(-t / 0.08f);
        phase += kTwoPi * pitch / kRate;
        filtered += 0.25f * (noise.next() - filtered);
        s[i] = std::sin(phase) * std::exp(-t / 0.12f) + 1.5f * filtered * std::exp(-t / 0.18f);
    }
    fade_edges(s, 0.002f, 0.03f);
    normalise(s, 0.9f);
    return s;
}

std::vector<float> synth_pickup_money() {
    auto s = make_clip(0.3f, [](float t) {
        return 0.6f * bell(t, 0.0f, 987.77f, 0.03f) + bell(t, 0.07f, 1318.51f, 0.07f);
    });
    fade_edges(s, 0.0f, 0.01f);
    normalise(s, 0.5f);
    return s;
}

std::vector<float> synth_pickup_crystal() {
    static constexpr float kNotes[] = {1046.5f, 1318.51f, 1567.98f, 2093.0f};
    auto s = make_clip(0.5f, [](float t) {
        float v = 0.0f;
        for (int n = 0; n < 4; ++n) {
            const float vibrato = 1.0f + 0.004f * std::sin(kTwoPi * 6.0f * t);
            v += bell(t, 0.05f * static_cast<float>(n), kNotes[n] * vibrato, 0.12f);
        }
        return v;
    });
    fade_edges(s, 0.0f, 0.02f);
    normalise(s, 0.5f);
    return s;
}

// A purchase in the garage: a till's short metallic rattle, then a bright
// two-note chime rising a fifth; brighter and shorter than a crystal pickup.
std::vector<float> synth_buy() {
    Noise noise;
    float smooth = 0.0f;
    std::vector<float> s(sample_count(0.4f));
    for (std::size_t i = 0; i < s.size(); ++i) {
        const float t = static_cast<float>(i) / kRate;
        const float n = noise.next();
        smooth += 0.6f * (n - smooth);
        const float rattle = (n - smooth) * std::exp(-t / 0.015f);
        const float chime = bell(t, 0.03f, 1567.98f, 0.06f) + bell(t, 0.09f, 2349.32f, 0.12f);
        s[i] = 0.5f * rattle + chime;
    }
    fade_edges(s, 0.0f, 0.02f);
    normalise(s, 0.55f);
    return s;
}

// Every partial and the throb complete whole cycles in the clip's one second,
// so the loop point is seamless.
std::vector<float> synth_engine() {
    auto s = make_clip(1.0f, [](float t) {
        const float throb = 1.0f + 0.25f * std::sin(kTwoPi * 10.0f * t);
        const float hum = std::sin(kTwoPi * 50.0f * t) + 0.5f * std::sin(kTwoPi * 100.0f * t) +
                          0.3f * std::sin(kTwoPi * 150.0f * t) +
                          0.15f * std::sin(kTwoPi * 200.0f * t);
        return throb * hum;
    });
    normalise(s, 0.5f);
    return s;
}

// A car door or lid: a latch click over a low thud; opening lifts the latch
// first, closing lands the thud first.
std::vector<float> synth_door(bool opening) {
    Noise noise;
    float filtered = 0.0f;
    std::vector<float> s(sample_count(0.35f));
    const float latch_at = opening ? 0.0f : 0.06f;
    const float thud_at = opening ? 0.08f : 0.0f;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const float t = static_cast<float>(i) / kRate;
        filtered += 0.15f * (noise.next() - filtered);
        const float thud = t < thud_at ? 0.0f
                                       : std::sin(kTwoPi * 70.0f * (t - thud_at)) *
                                             std::exp(-(t - thud_at) / 0.07f);
        const float latch = bell(t, latch_at, 2400.0f, 0.01f);
        s[i] =
            (opening ? 0.5f : 1.0f) * thud + 0.4f * latch + 0.6f * filtered * std::exp(-t / 0.05f);
    }
    fade_edges(s, 0.002f, 0.03f);
    normalise(s, 0.7f);
    return s;
}

std::vector<float> synth_door_open() { return synth_door(true); }
std::vector<float> synth_door_close() { return synth_door(false); }

// A cry: a voiced tone sliding from `from` to `to` Hz with a vowel-like
// second partial and breath noise, cut short.
std::vector<float> synth_cry(float seconds, float from, float to, float vibrato) {
    Noise noise;
    float phase = 0.0f;
    float breath = 0.0f;
    std::vector<float> s(sample_count(seconds));
    for (std::size_t i = 0; i < s.size(); ++i) {
        const float t = static_cast<float>(i) / kRate;
        const float u = t / seconds;
        const float pitch =
            (from + (to - from) * u) * (1.0f + vibrato * std::sin(kTwoPi * 7.0f * t));
        phase += kTwoPi * pitch / kRate;
        breath += 0.3f * (noise.next() - breath);
        const float voice =
            std::sin(phase) + 0.6f * std::sin(2.0f * phase + 0.5f) + 0.3f * std::sin(3.0f * phase);
        s[i] = (voice + 0.8f * breath) * std::exp(-2.0f * u);
    }
    fade_edges(s, 0.01f, 0.08f);
    normalise(s, 0.8f);
    return s;
}

// A tyre's whine: two close tones beating, with a wobble, all whole cycles in
// the clip's second so it loops seamlessly.
std::vector<float> synth_tyre_squeal() {
    auto s = make_clip(1.0f, [](float t) {
        const float wobble = 1.0f + 0.3f * std::sin(kTwoPi * 7.0f * t);
        return wobble * (std::sin(kTwoPi * 1100.0f * t) + 0.7f * std::sin(kTwoPi * 1137.0f * t) +
                         0.2f * std::sin(kTwoPi * 2200.0f * t));
    });
    normalise(s, 0.4f);
    return s;
}

// A pole snapping off its base, then its metal ringing down. Longer than a
// pole lies on the road, so its looping source never repeats the snap.
std::vector<float> synth_pole_snap() {
    Noise noise;
    std::vector<float> s(sample_count(6.5f));
    for (std::size_t i = 0; i < s.size(); ++i) {
        const float t = static_cast<float>(i) / kRate;
        const float crack = noise.next() * std::exp(-t / 0.03f);
        const float ring = bell(t, 0.01f, 523.0f, 0.9f) + 0.6f * bell(t, 0.01f, 1390.0f, 0.5f) +
                           0.4f * bell(t, 0.4f, 610.0f, 0.7f);
        s[i] = 1.4f * crack + 0.5f * ring;
    }
    fade_edges(s, 0.001f, 0.2f);
    normalise(s, 0.8f);
    return s;
}

// A car going into water: a low plunge, spray hissing up and falling away,
// and a few bubbles rising in pitch as they burst.
std::vector<float> synth_splash() {
    Noise noise;
    float low = 0.0f;
    float hiss = 0.0f;
    std::vector<float> s(sample_count(1.2f));
    for (std::size_t i = 0; i < s.size(); ++i) {
        const float t = static_cast<float>(i) / kRate;
        const float plunge =
            std::sin(kTwoPi * (55.0f + 30.0f * std::exp(-t / 0.1f)) * t) * std::exp(-t / 0.15f);
        const float n = noise.next();
        low += 0.05f * (n - low);
        hiss += 0.5f * (n - hiss);
        const float spray =
            (1.2f * low + 0.5f * (n - hiss)) * std::min(t / 0.04f, 1.0f) * std::exp(-t / 0.35f);
        float bubbles = 0.0f;
        for (const float at : {0.18f, 0.31f, 0.47f, 0.62f, 0.8f}) {
            if (t < at) continue;
            const float u = t - at;
            bubbles += std::sin(kTwoPi * (300.0f + 2500.0f * u) * u) * std::exp(-u / 0.025f);
        }
        s[i] = plunge + spray + 0.35f * bubbles;
    }
    fade_edges(s, 0.002f, 0.15f);
    normalise(s, 0.8f);
    return s;
}

std::vector<float> synth_death_cry_1() { return synth_cry(0.7f, 520.0f, 260.0f, 0.03f); }
std::vector<float> synth_death_cry_2() { return synth_cry(0.5f, 330.0f, 180.0f, 0.06f); }

struct Synth {
    float seconds;  // [Units: s] the length make() gives
    std::vector<float> (*make)();
};

const std::map<std::string, Synth, std::less<>>& synths() {
    static const std::map<std::string, Synth, std::less<>> table{
        {"buy", {0.4f, synth_buy}},
        {"click", {0.03f, synth_click}},
        {"crash", {0.5f, synth_crash}},
        {"death_cry_1", {0.7f, synth_death_cry_1}},
        {"death_cry_2", {0.5f, synth_death_cry_2}},
        {"door_open", {0.35f, synth_door_open}},
        {"door_close", {0.35f, synth_door_close}},
        {"pickup_money", {0.3f, synth_pickup_money}},
        {"pickup_crystal", {0.5f, synth_pickup_crystal}},
        {"engine", {1.0f, synth_engine}},
        {"tyre_squeal", {1.0f, synth_tyre_squeal}},
        {"pole_snap", {6.5f, synth_pole_snap}},
        {"splash", {1.2f, synth_splash}},
    };
    return table;
}

// Made the first time a scene names it and kept for the process, so every
// world after the first shares the work. Scenes load on the main thread only.
const std::vector<float>& synthesised(const std::string& name, const Synth& synth) {
    static std::map<std::string, std::vector<float>, std::less<>> made;
    auto found = made.find(name);
    if (found == made.end()) found = made.emplace(name, synth.make()).first;
    return found->second;
}

std::uint32_t read_u32le(const std::string& bytes, std::size_t at) {
    std::uint32_t v = 0;
    for (std::size_t i = 4; i-- > 0;) v = v << 8 | static_cast<std::uint8_t>(bytes[at + i]);
    return v;
}

void write_u32le(std::string& bytes, std::size_t at, std::uint32_t v) {
    for (std::size_t i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(v >> (8 * i));
}

// SDL allocates the size a chunk claims before reading it, so a few bytes
// claiming 4 GB would cost 4 GB. Each claim is cut to the bytes that follow,
// which decodes as SDL decodes any truncated file.
void clip_chunk_sizes(std::string& file) {
    constexpr std::size_t kRiffHeader = 12;  // "RIFF", size, "WAVE"
    constexpr std::size_t kChunkHeader = 8;  // id, size
    if (file.size() < kRiffHeader) return;
    const auto room_after = [&file](std::size_t at) {
        return static_cast<std::uint32_t>(std::min<std::size_t>(file.size() - at, UINT32_MAX));
    };
    if (read_u32le(file, 4) > room_after(8)) write_u32le(file, 4, room_after(8));
    for (std::size_t at = kRiffHeader; at + kChunkHeader <= file.size();) {
        const std::size_t body = at + kChunkHeader;
        std::uint32_t claimed = read_u32le(file, at + 4);
        if (claimed > room_after(body)) write_u32le(file, at + 4, claimed = room_after(body));
        at = body + claimed + (claimed & 1u);  // chunks are padded to even sizes
    }
}

std::shared_ptr<AudioClip> make_shared_clip(std::string_view name, std::vector<float> samples) {
    auto clip = std::make_shared<AudioClip>();
    clip->name = std::string(name);
    clip->samples = std::move(samples);
    return clip;
}

}  // namespace

const std::vector<std::string>& synthesised_sound_names() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> all;
        for (const auto& [name, synth] : synths()) all.push_back(name);
        return all;
    }();
    return names;
}

bool decode_wav(std::string_view bytes, std::vector<float>& samples, std::string& error) {
    if (bytes.size() > kMaxWavFileBytes) {
        error = "the file is too long for a sound";
        return false;
    }
    std::string file(bytes);
    clip_chunk_sizes(file);
    SDL_RWops* const stream = SDL_RWFromConstMem(file.data(), static_cast<int>(file.size()));
    SDL_AudioSpec source_format;
    Uint8* data = nullptr;
    Uint32 length = 0;
    if (!stream || !SDL_LoadWAV_RW(stream, 1, &source_format, &data, &length)) {
        error = SDL_GetError();
        return false;
    }
    std::unique_ptr<Uint8, decltype(&SDL_FreeWAV)> owned(data, &SDL_FreeWAV);
    if (source_format.channels < 1 || source_format.channels > kMaxChannels) {
        error = std::to_string(source_format.channels) + " channels; a sound has 1 to " +
                std::to_string(kMaxChannels);
        return false;
    }
    if (source_format.freq < 1 || source_format.freq > kMaxSourceRate) {
        error = "a rate of " + std::to_string(source_format.freq) + " Hz; a sound has 1 to " +
                std::to_string(kMaxSourceRate);
        return false;
    }
    // One conversion of format, channel count and rate. (An SDL_AudioStream
    // fed the whole file in one put drops part of the tail when it resamples.)
    const Uint32 frame_bytes =
        SDL_AUDIO_BITSIZE(source_format.format) / 8u * source_format.channels;
    const Uint32 whole = frame_bytes > 0 ? length - length % frame_bytes : 0;
    if (whole == 0) {
        error = "the file holds no samples";
        return false;
    }
    if (static_cast<std::size_t>(whole) > kMaxWavBytes) {
        error = "the file is too long for a sound";
        return false;
    }
    // A low rate stretches each frame into many samples: bound what the file
    // becomes, and the room SDL converts it in, before converting.
    const std::uint64_t frames = whole / frame_bytes;
    const std::uint64_t clip_samples =
        frames * AudioClip::kSampleRate / static_cast<std::uint64_t>(source_format.freq);
    if (clip_samples > kMaxClipSeconds * AudioClip::kSampleRate) {
        error = "it plays longer than " + std::to_string(kMaxClipSeconds) + " s";
        return false;
    }
    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, source_format.format, source_format.channels, source_format.freq,
                          AUDIO_F32SYS, 1, AudioClip::kSampleRate) < 0) {
        error = SDL_GetError();
        return false;
    }
    const std::uint64_t work_bytes =
        std::uint64_t{whole} * static_cast<std::uint64_t>(cvt.len_mult);
    if (work_bytes > kMaxConvertBytes) {
        error = "converting it takes more memory than " + std::to_string(kMaxConvertBytes >> 20) +
                " MB";
        return false;
    }
    std::vector<Uint8> buffer(static_cast<std::size_t>(work_bytes));
    std::copy(data, data + whole, buffer.begin());
    cvt.buf = buffer.data();
    cvt.len = static_cast<int>(whole);
    if (SDL_ConvertAudio(&cvt) != 0) {
        error = SDL_GetError();
        return false;
    }
    const auto* converted = reinterpret_cast<const float*>(buffer.data());
    samples.assign(converted, converted + static_cast<std::size_t>(cvt.len_cvt) / sizeof(float));
    if (samples.empty()) {
        error = "the file holds no samples";
        return false;
    }
    // Conversion may overshoot slightly on loud material, and a float file may
    // hold anything; the mixer expects -1..1, and a NaN would spread through it.
    for (float& v : samples) v = std::isnan(v) ? 0.0f : std::clamp(v, -1.0f, 1.0f);
    return true;
}

void install_sound_assets(AssetLibrary& assets, const std::filesystem::path& content_dir,
                          bool muted) {
    const std::filesystem::path folder = content_dir / "sounds";
    assets.add_kind(
        AudioClip::kAssetKind,
        [folder, muted](std::string_view name, std::string&) -> std::shared_ptr<void> {
            // Names come from scene files: none may lead out of the folder.
            if (!is_plain_file_name(name)) {
                log::write("\"" + clip_text(name) + "\" is not a sound name (a file " + "name in " +
                           folder.string() +
                           ", without the .wav); playing 0.1 s of silence instead");
                return make_shared_clip(name, std::vector<float>(sample_count(0.1f)));
            }
            const std::filesystem::path file = folder / (std::string(name) + ".wav");
            // Read by the game, never opened by SDL: a FIFO or device there
            // is refused at once instead of blocking the load.
            const FileRead read = read_file(file, kMaxWavFileBytes);
            if (read.status != FileRead::Status::kMissing) {
                std::vector<float> samples;
                std::string problem = read.error;
                if (read.status == FileRead::Status::kOk &&
                    decode_wav(read.text, samples, problem)) {
                    return make_shared_clip(name, std::move(samples));
                }
                log::write(file.string() + ": cannot read the sound (" + problem +
                           "); playing 0.1 s of silence instead");
                return make_shared_clip(name, std::vector<float>(sample_count(0.1f)));
            }
            // Made while the scene loads, so a sound never costs a frame
            // its first time; silence of its length when nothing plays.
            if (const auto found = synths().find(name); found != synths().end()) {
                const Synth& synth = found->second;
                if (muted) {
                    return make_shared_clip(name, std::vector<float>(sample_count(synth.seconds)));
                }
                return make_shared_clip(name, synthesised(found->first, synth));
            }
            // A missing sound must not cost the player the scene: say so once
            // (the library keeps the stand-in) and play silence.
            log::write("No sound named \"" + clip_text(name) + "\" (no file " +
                       clip_text(file.string(), 200) + "); playing 0.1 s of silence instead");
            return make_shared_clip(name, std::vector<float>(sample_count(0.1f)));
        });
}

}  // namespace engine
