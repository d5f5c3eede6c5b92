/*
 * Checks what a world hands back when a sound is asked for by name: a made clip, a converted WAV
 * file, or silence when neither can be used. The tests build WAV files byte by byte, put them
 * under the sounds folder of an AudioWorld's content directory and then fetch the name from the
 * world's assets. A file has to be in place before the first fetch, because a name that was loaded
 * once gives the same clip again. Tests of refused files start a LogCapture between writing and
 * fetching, so the captured lines belong to the load.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <future>
#include <limits>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "audio/audio_world.h"
#include "platform/audio/audio_clip.h"
#include "support/test_world.h"

namespace {

using audio_testing::AudioWorld;
using engine::AudioClip;
using testing_support::LogCapture;

// Writes the lowest byte first, as WAV requires, whatever the byte order of the host: 36 goes out
// as 24 00 00 00 in hex.
void put_u32(std::ostream& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.put(static_cast<char>((v >> (8 * i)) & 0xff));
}

void put_u16(std::ostream& out, std::uint16_t v) {
    out.put(static_cast<char>(v & 0xff));
    out.put(static_cast<char>(v >> 8));
}

// A 16-bit PCM WAV holding `frames` frames of `value` on every channel.
std::string wav_bytes(int rate, int channels, int frames, float value) {
    std::ostringstream out;
    // Two bytes per sample on each channel: 4410 stereo frames give 17640 bytes. Zero frames or
    // zero channels give 0, which leaves a header with no sound after it.
    const auto data_bytes = static_cast<std::uint32_t>(frames * channels * 2);
    out.write("RIFF", 4);
    // The RIFF size leaves out its own 8 leading bytes. What remains before the samples is 4 for
    // WAVE, 24 for the format chunk and 8 for the data chunk's header, hence 36.
    put_u32(out, 36 + data_bytes);
    out.write("WAVEfmt ", 8);
    put_u32(out, 16);
    put_u16(out, 1);  // PCM
    put_u16(out, static_cast<std::uint16_t>(channels));
    put_u32(out, static_cast<std::uint32_t>(rate));
    // Bytes per second, then bytes per frame. Both must agree with the rate, channel count and
    // 16-bit width in the same header, or a reader may reject the file for a reason the test did
    // not intend.
    put_u32(out, static_cast<std::uint32_t>(rate * channels * 2));
    put_u16(out, static_cast<std::uint16_t>(channels * 2));
    put_u16(out, 16);
    out.write("data", 4);
    put_u32(out, data_bytes);
    // lround rounds halves away from zero, so 0.5 becomes 16383.5 and then 16384. A level of -0.25
    // becomes -8192, and the cast to unsigned in the loop keeps its two's complement bits. Levels
    // must lie within -1 to 1 to fit 16 bits.
    const auto sample = static_cast<std::int16_t>(std::lround(value * 32767.0f));
    for (int i = 0; i < frames * channels; ++i) put_u16(out, static_cast<std::uint16_t>(sample));
    return out.str();
}

// A 32-bit float mono WAV of `samples` at the mixer's rate.
std::string float_wav_bytes(const std::vector<float>& samples) {
    std::ostringstream out;
    const auto data_bytes = static_cast<std::uint32_t>(samples.size() * 4);
    out.write("RIFF", 4);
    put_u32(out, 36 + data_bytes);
    out.write("WAVEfmt ", 8);
    put_u32(out, 16);
    put_u16(out, 3);  // IEEE float
    put_u16(out, 1);
    put_u32(out, AudioClip::kSampleRate);
    put_u32(out, AudioClip::kSampleRate * 4);
    put_u16(out, 4);
    put_u16(out, 32);
    out.write("data", 4);
    put_u32(out, data_bytes);
    // Copies the bit pattern instead of converting the number, so infinities and NaN reach the
    // file unchanged.
    for (float v : samples) put_u32(out, std::bit_cast<std::uint32_t>(v));
    return out.str();
}

// The stream is a temporary that closes at the end of its statement, so the bytes are flushed
// before the caller goes on to load the file.
void write_file(const std::filesystem::path& file, const std::string& bytes) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
}

void write_wav(const std::filesystem::path& file, int rate, int channels, int frames, float value) {
    write_file(file, wav_bytes(rate, channels, frames, value));
}

// The largest distance from zero on either side. Empty input gives 0, and a NaN is passed over
// because std::max finds no comparison with it true, so tests that care about length or NaN look
// at the samples themselves.
float peak(const std::vector<float>& samples) {
    float highest = 0.0f;
    for (float v : samples) highest = std::max(highest, std::abs(v));
    return highest;
}

// ---- Clips the game makes -------------------------------------------------------

// A muted world (headless) plays made sounds as silence of the same length:
// sources start, loop and end as they would, and nothing is synthesised.
TEST(SynthesisedSoundsTest, MutedWorldsGetSilenceOfTheSameLength) {
    AudioWorld heard;
    // Built on the registry of the audible world, which is declared first and so outlives this
    // one. The last argument of install_sound_assets below is what makes this world muted.
    engine::World muted_world(heard.registry());
    testing_support::TempDir content;
    engine::install_sound_assets(muted_world.assets(), content.path(), true);
    for (const std::string& name : engine::synthesised_sound_names()) {
        SCOPED_TRACE(name);
        const auto loud = heard.world().assets().get<AudioClip>(name);
        const auto quiet = muted_world.assets().get<AudioClip>(name);
        ASSERT_TRUE(loud && quiet);
        EXPECT_EQ(quiet->samples.size(), loud->samples.size());
        // Without a floor on the audible clip, two silent clips would satisfy the other checks.
        EXPECT_GT(peak(loud->samples), 0.1f);
        EXPECT_EQ(peak(quiet->samples), 0.0f);
    }
}

// The comparison is exact, sample by sample, between two separate worlds. A generator that drew on
// the clock or on a random source seeded differently each time would fail here.
TEST(SynthesisedSoundsTest, EveryWorldGetsTheSameSamples) {
    AudioWorld first;
    AudioWorld second;
    for (const std::string& name : engine::synthesised_sound_names()) {
        EXPECT_EQ(first.world().assets().get<AudioClip>(name)->samples,
                  second.world().assets().get<AudioClip>(name)->samples)
            << name;
    }
}

TEST(SynthesisedSoundsTest, EveryNameTheGameUsesSoundsWithinFullScale) {
    AudioWorld a;
    // The names are spelled out instead of taken from synthesised_sound_names, so a sound that is
    // dropped or renamed there still fails here.
    for (const char* name :
         {"click", "crash", "pickup_money", "pickup_crystal", "engine", "splash"}) {
        SCOPED_TRACE(name);
        const auto clip = a.world().assets().get<AudioClip>(name);
        ASSERT_TRUE(clip);
        EXPECT_EQ(clip->name, name);
        ASSERT_FALSE(clip->samples.empty());
        EXPECT_GT(peak(clip->samples), 0.1f);
        EXPECT_LE(peak(clip->samples), 1.0f);
    }
}

// A loop point must not jump further than the clip itself ever moves between
// two samples, or every repeat clicks.
TEST(SynthesisedSoundsTest, LoopingSoundsJoinWithoutAJump) {
    AudioWorld a;
    for (const char* name : {"crash", "engine"}) {
        SCOPED_TRACE(name);
        const auto clip = a.world().assets().get<AudioClip>(name);
        ASSERT_TRUE(clip);
        const std::vector<float>& s = clip->samples;
        float largest_step = 0.0f;
        for (std::size_t i = 1; i < s.size(); ++i) {
            largest_step = std::max(largest_step, std::abs(s[i] - s[i - 1]));
        }
        // The step from the last sample back to the first is measured against the clip's own
        // steps. Samples 0, 0.3, 0.1 pass, with a jump of 0.1 against a largest step of 0.3;
        // samples 0, 0.1, 0.2, 0.3 fail, with a jump of 0.3 against 0.1.
        EXPECT_LE(std::abs(s.front() - s.back()), largest_step);
    }
}

// Compares what get returns, not the samples behind it, so two equal copies of the clip would
// fail.
TEST(SynthesisedSoundsTest, TheSameNameGivesTheSameSharedClip) {
    AudioWorld a;
    EXPECT_EQ(a.world().assets().get<AudioClip>("crash"),
              a.world().assets().get<AudioClip>("crash"));
}

// ---- Sound files ---------------------------------------------------------------

struct WavCase {
    // Also becomes the end of the test's name, so it must be unique in its suite and hold just
    // letters, digits and underscores.
    const char* label;
    int rate;
    int channels;
    int frames;
    float value;
};

// GoogleTest finds this by argument type and prints the label; without it a failure would show the
// raw bytes of the struct.
void PrintTo(const WavCase& c, std::ostream* os) { *os << c.label; }

class SoundFileTest : public ::testing::TestWithParam<WavCase> {};

// Whatever the file's rate and channel count, the clip is mono at the mixer's
// rate with the same length and level.
TEST_P(SoundFileTest, FileIsConvertedToMonoAtTheMixRate) {
    const WavCase& c = GetParam();
    AudioWorld a;
    write_wav(a.content_dir() / "sounds" / "horn.wav", c.rate, c.channels, c.frames, c.value);
    const auto clip = a.world().assets().get<AudioClip>("horn");
    ASSERT_TRUE(clip);
    // Keeps the duration: 9600 frames at 48000 Hz last 0.2 s, which is 8820 samples at 44100 Hz.
    // The 20 frames at 1 Hz last 20 s and grow to 882000.
    const double expected_samples =
        static_cast<double>(c.frames) * AudioClip::kSampleRate / static_cast<double>(c.rate);
    // Two percent leaves room for a converter that adds or holds back a few samples, and the extra
    // 2 covers very short clips. For 8820 expected samples the margin is about 178.
    EXPECT_NEAR(static_cast<double>(clip->samples.size()), expected_samples,
                expected_samples * 0.02 + 2.0);
    // Read in the middle, away from the ends, where rate conversion can distort a constant level.
    EXPECT_NEAR(clip->samples[clip->samples.size() / 2], c.value, 0.01f);
}

INSTANTIATE_TEST_SUITE_P(Formats, SoundFileTest,
                         ::testing::Values(WavCase{"mono_44k", 44100, 1, 4410, 0.5f},
                                           WavCase{"stereo_22k", 22050, 2, 4410, -0.25f},
                                           WavCase{"mono_48k", 48000, 1, 9600, 0.7f},
                                           WavCase{"one_hertz", 1, 1, 20, 0.5f},
                                           WavCase{"eight_channels", 8000, 8, 800, 0.3f}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(SoundFileOverrideTest, ANameWithAPathInItReadsNothingOutsideTheSoundsFolder) {
    AudioWorld a;
    // A loud sound one step outside the folder, and one in a folder inside it.
    write_wav(a.content_dir() / "horn.wav", 44100, 1, 2000, 0.5f);
    write_wav(a.content_dir() / "sounds" / "cars" / "horn.wav", 44100, 1, 2000, 0.5f);
    // One name climbs out of the folder, one goes down into a subfolder and one is absolute.
    // Joining an absolute path to a folder with std::filesystem discards the folder, so the last
    // needs refusing as much as the first.
    const std::vector<std::string> names{"../horn", "cars/horn",
                                         (a.content_dir() / "horn").string()};
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        // A new capture for each name, so a message logged for one cannot satisfy the check for
        // the next.
        LogCapture log;
        const auto clip = a.world().assets().get<AudioClip>(name);
        ASSERT_TRUE(clip);
        // Both horn files hold a constant 0.5, so a clip read from either would not be zero
        // throughout.
        EXPECT_TRUE(std::all_of(clip->samples.begin(), clip->samples.end(), [](float s) {
            return s == 0.0f;
        })) << "the file outside was read";
        EXPECT_TRUE(log.contains("is not a sound name")) << testing::PrintToString(log.lines());
    }
}

TEST(SoundFileOverrideTest, FileTakesPrecedenceOverTheMadeClip) {
    AudioWorld a;
    write_wav(a.content_dir() / "sounds" / "click.wav", 44100, 1, 2000, 0.5f);
    const auto clip = a.world().assets().get<AudioClip>("click");
    ASSERT_TRUE(clip);
    // The file is mono at the mixer's rate, so no frame is added or lost in conversion and the
    // length can be compared exactly.
    ASSERT_EQ(clip->samples.size(), 2000u);
    EXPECT_NEAR(clip->samples[1000], 0.5f, 0.001f);
}

// Float files can hold values no sound has; the mixer gets full scale at most
// and silence for what is not a number.
TEST(FloatSoundFileTest, OutOfRangeAndNonFiniteSamplesStayWithinFullScale) {
    constexpr float kInf = std::numeric_limits<float>::infinity();
    constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<float> written{0.5f, 3.0f, -3.0f, kInf, -kInf, kNan, 0.25f};
    AudioWorld a;
    write_file(a.content_dir() / "sounds" / "horn.wav", float_wav_bytes(written));
    const auto clip = a.world().assets().get<AudioClip>("horn");
    ASSERT_TRUE(clip);
    ASSERT_EQ(clip->samples.size(), written.size());
    // Matches the written list position by position: 3 and infinity are cut to 1, their negatives
    // to -1, and NaN becomes 0. Exact comparison works because no NaN is left, as NaN is unequal
    // even to itself.
    const std::vector<float> heard{0.5f, 1.0f, -1.0f, 1.0f, -1.0f, 0.0f, 0.25f};
    EXPECT_EQ(clip->samples, heard);
}

// A file's content and what its refusal should say. Small files can still ask for a lot: 1000 mono
// frames at 1 Hz take 2000 bytes of samples but would become 44,100,000 samples at 44100 Hz.
struct BrokenFileCase {
    const char* label;
    std::string bytes;
    const char* reason = "";  // words the log line holds, when the game (not SDL) says why
};

void PrintTo(const BrokenFileCase& c, std::ostream* os) { *os << c.label; }

class BrokenSoundFileTest : public ::testing::TestWithParam<BrokenFileCase> {};

// The game runs on with a short silence; the log names the file once.
TEST_P(BrokenSoundFileTest, PlaysSilenceAndSaysWhichFile) {
    AudioWorld a;
    // The game also makes a clip called engine, so this shows that a broken file leads to silence
    // and not back to the made sound.
    const std::filesystem::path file = a.content_dir() / "sounds" / "engine.wav";
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << GetParam().bytes;

    LogCapture log;
    const auto clip = a.world().assets().get<AudioClip>("engine");
    // The second fetch must reuse the silent clip; a retry would log another line and break the
    // count below.
    const auto again = a.world().assets().get<AudioClip>("engine");
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip, again);
    // A tenth of a second, 4410 samples at 44100 Hz.
    EXPECT_EQ(clip->samples.size(), static_cast<std::size_t>(AudioClip::kSampleRate / 10));
    EXPECT_EQ(peak(clip->samples), 0.0f);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find(file.string()), std::string::npos) << log.lines()[0];
    EXPECT_NE(log.lines()[0].find(GetParam().reason), std::string::npos) << log.lines()[0];
}

// The truncated header gives its length, 16, because it contains zero bytes; built from the bare
// literal, the string would stop after its fifth character.
INSTANTIATE_TEST_SUITE_P(Files, BrokenSoundFileTest,
                         ::testing::Values(BrokenFileCase{"not_a_wav", "this is not a sound"},
                                           BrokenFileCase{"empty_file", ""},
                                           BrokenFileCase{
                                               "truncated_header",
                                               std::string("RIFF\x24\x00\x00\x00WAVEfmt ", 16)}),
                         [](const auto& info) { return std::string(info.param.label); });

// Valid files whose conversion to the mixer's format would take far more memory
// than a sound may (a 1 Hz rate stretches every frame into 44100 samples), and
// headers no recording has.
INSTANTIATE_TEST_SUITE_P(
    Headers, BrokenSoundFileTest,
    ::testing::Values(
        BrokenFileCase{"one_hertz_20_kB", wav_bytes(1, 1, 10000, 0.5f), "longer than"},
        BrokenFileCase{"one_hertz_2_kB", wav_bytes(1, 1, 1000, 0.5f), "longer than"},
        BrokenFileCase{"eight_channels_at_one_hertz", wav_bytes(1, 8, 150, 0.5f),
                       "more memory than"},
        BrokenFileCase{"no_rate", wav_bytes(0, 1, 100, 0.5f)},
        BrokenFileCase{"no_channels", wav_bytes(44100, 0, 100, 0.5f)},
        BrokenFileCase{"nine_channels", wav_bytes(44100, 9, 100, 0.5f), "channels"},
        BrokenFileCase{"rate_of_a_megahertz", wav_bytes(1000000, 1, 100, 0.5f), "rate"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(EmptySoundFileTest, NoSamplesInAValidFileIsTreatedAsUnreadable) {
    AudioWorld a;
    // Zero frames give a well-formed header whose data chunk has size 0.
    write_wav(a.content_dir() / "sounds" / "quiet.wav", 44100, 1, 0, 0.0f);
    LogCapture log;
    const auto clip = a.world().assets().get<AudioClip>("quiet");
    ASSERT_TRUE(clip);
    EXPECT_FALSE(clip->samples.empty());
    EXPECT_TRUE(log.contains("quiet.wav"));
}

// Something other than a file where a sound should be: refused at once (a FIFO
// must not wait for a writer), logged with the file, played as silence.
TEST(SoundPathNotAFileTest, FifoAndFolderAreRefusedWithoutWaiting) {
    for (const bool fifo : {true, false}) {
        SCOPED_TRACE(fifo ? "fifo" : "folder");
        AudioWorld a;
        const std::filesystem::path file = a.content_dir() / "sounds" / "engine.wav";
        std::filesystem::create_directories(file.parent_path());
        if (fifo) {
            ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
        } else {
            std::filesystem::create_directory(file);
        }
        LogCapture log;
        // Opening a FIFO for reading normally blocks until a writer appears, so the load runs on
        // its own thread where the wait can time out. The async policy is required: a deferred
        // task would not start until get, and wait_for would never report it ready.
        auto loading = std::async(std::launch::async,
                                  [&a] { return a.world().assets().get<AudioClip>("engine"); });
        if (loading.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
            ADD_FAILURE() << "loading the sound waits on the FIFO";
            // Opening the writer end lets the blocked reader see end of file.
            const int writer = ::open(file.c_str(), O_WRONLY | O_NONBLOCK);
            // A non-blocking open for writing fails when nobody has the FIFO open for reading, so
            // there may be no descriptor to close.
            if (writer >= 0) ::close(writer);
        }
        const auto clip = loading.get();
        ASSERT_TRUE(clip);
        EXPECT_EQ(clip->samples.size(), static_cast<std::size_t>(AudioClip::kSampleRate / 10));
        EXPECT_EQ(peak(clip->samples), 0.0f);
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_NE(log.lines()[0].find(file.string()), std::string::npos) << log.lines()[0];
    }
}

// ---- Unknown names -------------------------------------------------------------

// A missing sound costs the sound, not the scene: it loads, plays silence and
// says once which file it looked for.
TEST(UnknownSoundTest, SceneNamingItLoadsWithSilenceAndNamesTheFileOnce) {
    AudioWorld a;
    testing_support::LogCapture log;
    const auto checked = engine::SceneLoader::check_text(
        a.registry(),
        R"({"objects": [{"name": "car", "components": {"AudioSource": {"clip": "siren"}}},
                        {"name": "van", "components": {"AudioSource": {"clip": "siren"}}}]})",
        "street.json", &a.world().assets());
    ASSERT_TRUE(checked.document) << checked.error;
    // Two objects name siren, yet one line is expected, and it is already there after check_text
    // because the check was given the world's assets. Stopping here on a wrong count also protects
    // the index below.
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find((a.content_dir() / "sounds" / "siren.wav").string()),
              std::string::npos)
        << log.lines()[0];
    const auto clip = a.world().assets().get<AudioClip>("siren");
    ASSERT_TRUE(clip);
    EXPECT_EQ(peak(clip->samples), 0.0f);
}

}  // namespace
