/*
 * Checks the command line parser by running it over two tables of argument lists, one of lines it
 * must accept and one it must refuse. The parser returns either the filled options or an error
 * text, and each test first asserts which of the two it got. An accepted line is compared with
 * default options changed only where its case says so. A refused line must give a short, printable
 * message that contains the text its case names. The limits on preference keys come from the
 * preference store's constants, so the cases at the edge follow them when they change.
 */
#include "app/runner/options.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/prefs/pref_store.h"

namespace {

using game::Options;
using Args = std::vector<std::string>;

// Each argument is followed by a space, so an empty one still shows in the trace as two spaces in
// a row.
std::string joined(const Args& args) {
    std::string out;
    for (const std::string& a : args) out += a + " ";
    return out;
}

// A command line of `--pref` options, `count` different keys.
Args prefs_args(std::size_t count) {
    Args args;
    for (std::size_t i = 0; i < count; ++i) {
        // Option and value are separate arguments, as a shell passes them: a count of 2 gives
        // --pref k0=1 --pref k1=1.
        args.push_back("--pref");
        args.push_back("k" + std::to_string(i) + "=1");
    }
    return args;
}

// What prefs_args(count) must parse to, in the same order; the two have to keep the same key names
// and value.
std::vector<std::pair<std::string, float>> prefs_of(std::size_t count) {
    std::vector<std::pair<std::string, float>> prefs;
    for (std::size_t i = 0; i < count; ++i) prefs.emplace_back("k" + std::to_string(i), 1.0f);
    return prefs;
}

// Compares field by field without stopping, so one run reports every field that differs. A field
// not listed here is not checked, so a new option needs its own line.
void expect_same(const Options& got, const Options& want) {
    EXPECT_EQ(got.headless, want.headless);
    EXPECT_EQ(got.seconds, want.seconds);
    EXPECT_EQ(got.dt, want.dt);
    EXPECT_EQ(got.seed, want.seed);
    EXPECT_EQ(got.screen_width, want.screen_width);
    EXPECT_EQ(got.screen_height, want.screen_height);
    EXPECT_EQ(got.data_dir, want.data_dir);
    EXPECT_EQ(got.settings_file, want.settings_file);
    EXPECT_EQ(got.content_dir, want.content_dir);
    EXPECT_EQ(got.scene, want.scene);
    EXPECT_EQ(got.input_file, want.input_file);
    EXPECT_EQ(got.prefs, want.prefs);
    EXPECT_EQ(got.dump_state_file, want.dump_state_file);
    EXPECT_EQ(got.help, want.help);
    EXPECT_EQ(got.quality, want.quality);
}

TEST(OptionsTest, GoodCommandLines) {
    struct Case {
        Args args;
        std::function<void(Options&)> expect;  // applied to the defaults
    };
    // Edge values sit here beside their refused neighbours in the other table: a step of 0.001
    // passes and 0.0009 does not. The largest 64-bit seed must come back exact, which a parse
    // through a double would lose.
    const Case cases[] = {
        {{}, [](Options&) {}},
        {{"--headless"}, [](Options& o) { o.headless = true; }},
        {{"--seconds", "12.5"}, [](Options& o) { o.seconds = 12.5; }},
        {{"--seconds", "0"}, [](Options& o) { o.seconds = 0.0; }},
        {{"--dt", "0.02"}, [](Options& o) { o.dt = 0.02f; }},
        {{"--dt", "1"}, [](Options& o) { o.dt = 1.0f; }},
        {{"--dt", "0.001"}, [](Options& o) { o.dt = 0.001f; }},
        {{"--content", "mods/city"}, [](Options& o) { o.content_dir = "mods/city"; }},
        {{"--seed", "0"}, [](Options& o) { o.seed = 0; }},
        {{"--seed", "18446744073709551615"}, [](Options& o) { o.seed = UINT64_MAX; }},
        {{"--screen", "800x600"},
         [](Options& o) {
             o.screen_width = 800;
             o.screen_height = 600;
         }},
        {{"--data-dir", "/tmp/save here"}, [](Options& o) { o.data_dir = "/tmp/save here"; }},
        {{"--settings", "my.json"}, [](Options& o) { o.settings_file = "my.json"; }},
        {{"--scene", "2"}, [](Options& o) { o.scene = 2; }},
        {{"--input", "moves.txt"}, [](Options& o) { o.input_file = "moves.txt"; }},
        {{"--pref", "money1=250", "--pref", "crystal1=-1.5", "--pref", "money1=3"},
         [](Options& o) {
             // Preferences stay a list in the order given and repeats are not merged, so money1
             // appears twice, with 250 and then 3.
             o.prefs = {{"money1", 250.0f}, {"crystal1", -1.5f}, {"money1", 3.0f}};
         }},
        {{"--pref", std::string(engine::PrefStore::kMaxKeyBytes, 'k') + "=1"},
         [](Options& o) {
             // A key of exactly the longest allowed length passes; the refused table has one a
             // byte longer.
             o.prefs = {{std::string(engine::PrefStore::kMaxKeyBytes, 'k'), 1.0f}};
         }},
        {prefs_args(engine::PrefStore::kMaxKeys),
         [](Options& o) { o.prefs = prefs_of(engine::PrefStore::kMaxKeys); }},
        // The same key again is no new key.
        {[] {
             // One entry more than kMaxKeys but still only kMaxKeys different keys, so the limit
             // must count keys and not entries.
             Args args = prefs_args(engine::PrefStore::kMaxKeys);
             args.insert(args.end(), {"--pref", "k0=2"});
             return args;
         }(),
         [](Options& o) {
             o.prefs = prefs_of(engine::PrefStore::kMaxKeys);
             o.prefs.emplace_back("k0", 2.0f);
         }},
        {{"--dump-state", "out.json"}, [](Options& o) { o.dump_state_file = "out.json"; }},
        {{"--help"}, [](Options& o) { o.help = true; }},
        {{"--quality", "low"}, [](Options& o) { o.quality = engine::GraphicsQuality::low; }},
        {{"--quality", "high", "--quality", "medium"},
         [](Options& o) { o.quality = engine::GraphicsQuality::medium; }},
        {{"--dump-state", "s.json",   "--scene", "1",          "--headless",
          "--seconds",    "3",        "--dt",    "0.5",        "--seed",
          "42",           "--screen", "1x1",     "--data-dir", "d",
          "--settings",   "c.json",   "--input", "i.txt",      "--pref",
          "k=1"},
         [](Options& o) {
             // The options come in a mixed order, with the valueless --headless between pairs, so
             // a flag must not swallow the argument after it.
             o.dump_state_file = "s.json";
             o.scene = 1;
             o.headless = true;
             o.seconds = 3.0;
             o.dt = 0.5f;
             o.seed = 42;
             o.screen_width = 1;
             o.screen_height = 1;
             o.data_dir = "d";
             o.settings_file = "c.json";
             o.input_file = "i.txt";
             o.prefs = {{"k", 1.0f}};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(joined(c.args));
        const auto parsed = game::parse_options(c.args);
        const Options* got = std::get_if<Options>(&parsed);
        // The error text is read only when the assertion fails, and then the result does hold a
        // string. Stopping here also keeps the null pointer from being used below.
        ASSERT_NE(got, nullptr) << std::get<std::string>(parsed);
        // Starting from the defaults also catches an option that changes a field it should leave
        // alone.
        Options want;
        c.expect(want);
        expect_same(*got, want);
    }
}

// The second member is text the message must contain: mostly the option at fault, but for a stray
// argument the argument itself.
TEST(OptionsTest, BadCommandLinesNameTheOption) {
    struct Case {
        Args args;
        std::string option;
    };
    // Sizes matter as much as syntax here: a key of 130000 control bytes and a name of a megabyte
    // ending in a zero byte test what the message quotes. That zero byte is added as a counted
    // string because a plain literal would end at it.
    const Case cases[] = {
        {{"--fast"}, "--fast"},
        {{"--headless", "extra"}, "extra"},
        {{"--seed"}, "--seed"},
        {{"--headless", "--dump-state"}, "--dump-state"},
        {{"--screen", "12x"}, "--screen"},
        {{"--screen", "0x5"}, "--screen"},
        {{"--screen", "800"}, "--screen"},
        {{"--screen", "-800x600"}, "--screen"},
        {{"--dt", "0"}, "--dt"},
        {{"--dt", "abc"}, "--dt"},
        {{"--dt", "1.5"}, "--dt"},
        {{"--dt", "nan"}, "--dt"},
        // Frames this short make a run of a second take for ever.
        {{"--dt", "1e-9"}, "--dt"},
        {{"--dt", "0.0009"}, "--dt"},
        {{"--content", ""}, "--content"},
        {{"--seconds", "-1"}, "--seconds"},
        {{"--seconds", "inf"}, "--seconds"},
        {{"--seed", "-1"}, "--seed"},
        {{"--seed", "12abc"}, "--seed"},
        {{"--scene", "-2"}, "--scene"},
        {{"--scene", "1.5"}, "--scene"},
        {{"--pref", "novalue"}, "--pref"},
        {{"--pref", "=3"}, "--pref"},
        {{"--pref", "money1=lots"}, "--pref"},
        {{"--pref", std::string(engine::PrefStore::kMaxKeyBytes + 1, 'k') + "=1"}, "--pref"},
        {{"--pref", std::string(130 * 1000, '\x01') + "=1"}, "--pref"},
        {prefs_args(engine::PrefStore::kMaxKeys + 1), "--pref"},
        {{"--data-dir", ""}, "--data-dir"},
        // A template is read from the templates folder and nowhere else.
        {{"--spawn", "../scenes/game@1,2,3"}, "--spawn"},
        {{"--spawn", "/etc/passwd@1,2,3"}, "--spawn"},
        {{"--spawn", "traffic/car@1,2,3"}, "--spawn"},
        {{"--spawn", "..@1,2,3,90"}, "--spawn"},
        {{std::string(1 << 20, 'x') + std::string(1, '\0')}, "unknown option x"},
        {{"--quality", "ultra"}, "--quality"},
        {{"--quality", "HIGH"}, "--quality"},
        {{"--quality"}, "--quality"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(joined(c.args));
        const auto parsed = game::parse_options(c.args);
        const std::string* error = std::get_if<std::string>(&parsed);
        ASSERT_NE(error, nullptr);
        // The printed text is cut to 200 bytes so that a message quoting a huge argument whole
        // does not flood the log.
        EXPECT_NE(error->find(c.option), std::string::npos) << error->substr(0, 200);
        // The message quotes a short prefix of what was given, with no raw control bytes.
        EXPECT_LT(error->size(), 200u) << error->substr(0, 200);
        // Taking the byte as unsigned matters: where char is signed, bytes from 0x80 up, as in
        // UTF-8 text, would be negative and count as control bytes.
        EXPECT_TRUE(std::none_of(error->begin(), error->end(), [](unsigned char b) {
            return b < 0x20 || b == 0x7f;
        })) << error->substr(0, 200);
    }
}

}  // namespace
