/*
 * Checks how settings are read from a JSON file, with most of the attention on bad input: loading
 * still returns usable settings and explains itself in the log. Each test writes a file, loads it,
 * then compares the result with a default-constructed Settings and counts the lines logged. Two
 * levels of failure are kept apart: a bad value or unknown key costs only itself, while a file
 * that can't be read or parsed as an object gives the defaults throughout. Log lines must also
 * stay short and printable whatever the file holds.
 */
#include "platform/settings/settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/test_world.h"

namespace {

using engine::Settings;

class SettingsTest : public ::testing::Test {
protected:
    // Reuses one file name, so each call replaces the text of the one before. The temporary stream
    // is closed before the path is returned, so the load sees the complete text.
    std::filesystem::path write(const std::string& text) {
        const std::filesystem::path file = dir.path() / "settings.json";
        std::ofstream(file) << text;
        return file;
    }

    // Compares with a fresh Settings instead of literal numbers, so a changed default size or
    // frame delta needs no edit here. The overlay is the exception: it must be off by default,
    // whatever else changes.
    static void expect_defaults(const Settings& s) {
        const Settings defaults;
        EXPECT_EQ(s.window_width, defaults.window_width);
        EXPECT_EQ(s.window_height, defaults.window_height);
        EXPECT_EQ(s.max_frame_delta, defaults.max_frame_delta);
        EXPECT_FALSE(s.status_overlay) << "a developer's overlay";
    }

    testing_support::TempDir dir;
    testing_support::LogCapture log;
};

TEST_F(SettingsTest, MissingFileGivesTheDefaultsWithOneLine) {
    expect_defaults(Settings::load(dir.path() / "absent.json"));
    EXPECT_EQ(log.lines().size(), 1u);
}

// 160 and 16384 are the limits themselves and are accepted; the next test shows 159 and 16385
// refused. A good file logs nothing.
TEST_F(SettingsTest, AppliesEveryKeyOfAGoodFile) {
    const Settings s = Settings::load(
        write(R"({"window_width": 160, "window_height": 16384, "max_frame_delta": 0.001,
                  "status_overlay": true})"));
    EXPECT_EQ(s.window_width, 160);
    EXPECT_EQ(s.window_height, 16384);
    EXPECT_FLOAT_EQ(s.max_frame_delta, 0.001f);
    EXPECT_TRUE(s.status_overlay);
    EXPECT_TRUE(log.lines().empty());
}

// The value is pasted into the file as it stands, so a JSON string carries its own quotes.
struct BadValue {
    const char* key;
    const char* value;  // JSON text
};

TEST_F(SettingsTest, ABadValueKeepsItsDefaultAndTheOtherKeysApply) {
    // Wrong types, fractions and values just past a limit. The last width would wrap to 640 in 32
    // bits, which is in range, so it is caught only if the range is checked before narrowing.
    const BadValue cases[] = {
        {"window_width", R"("wide")"}, {"window_width", "1280.5"},
        {"window_width", "true"},      {"window_width", "159"},
        {"window_width", "16385"},     {"window_width", "4294967936"},  // 2^32 + 640
        {"window_height", "null"},     {"window_height", "-720"},
        {"window_height", "[720]"},    {"max_frame_delta", R"("0.1")"},
        {"max_frame_delta", "0"},      {"max_frame_delta", "1.5"},
        {"max_frame_delta", "-0.1"},   {"status_overlay", "1"},
        {"status_overlay", R"("on")"},
    };
    // Good values, none of them a default, for every key the case does not spoil.
    const std::string good[][2] = {{"window_width", "640"},
                                   {"window_height", "480"},
                                   {"max_frame_delta", "0.05"},
                                   {"status_overlay", "true"}};
    // Writes all four keys and swaps in the bad value for one. The case window_height = -720 gives
    // {"window_width": 640, "window_height": -720, "max_frame_delta": 0.05, "status_overlay":
    // true}, and only the height falls back.
    for (const BadValue& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " = " + c.value);
        std::string text = "{";
        for (const auto& [key, value] : good) {
            text += "\"" + key + "\": " + (key == c.key ? c.value : value) + ", ";
        }
        // Drops the comma and space left after the last member, which JSON does not allow.
        text.resize(text.size() - 2);
        text += "}";
        const std::size_t lines_before = log.lines().size();
        const Settings s = Settings::load(write(text));
        const Settings defaults;
        const std::string key = c.key;
        EXPECT_EQ(s.window_width, key == "window_width" ? defaults.window_width : 640);
        EXPECT_EQ(s.window_height, key == "window_height" ? defaults.window_height : 480);
        EXPECT_FLOAT_EQ(s.max_frame_delta,
                        key == "max_frame_delta" ? defaults.max_frame_delta : 0.05f);
        // The good value is true and the default false, so the overlay is on unless it is the key
        // being spoiled.
        EXPECT_EQ(s.status_overlay, key != "status_overlay");
        // Exactly one new line also proves that the three good keys drew no complaint.
        ASSERT_EQ(log.lines().size(), lines_before + 1);
        EXPECT_NE(log.lines().back().find("\"" + key + "\""), std::string::npos)
            << log.lines().back();
    }
}

TEST_F(SettingsTest, UnknownKeysAreReportedAndTheRestApplies) {
    const Settings s = Settings::load(write(R"({"fullscreen": true, "window_width": 800})"));
    EXPECT_EQ(s.window_width, 800);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(log.contains("fullscreen"));
}

// Plain text, an empty file, an object left open and valid JSON of another type. The unclosed
// object holds a usable width, yet nothing of it is applied.
TEST_F(SettingsTest, AFileThatIsNotAJsonObjectGivesTheDefaults) {
    for (const char* text : {"window_width = 800", "", R"({"window_width": 800)", "[800, 600]"}) {
        SCOPED_TRACE(text);
        const std::size_t lines_before = log.lines().size();
        expect_defaults(Settings::load(write(text)));
        EXPECT_EQ(log.lines().size(), lines_before + 1);
    }
}

TEST_F(SettingsTest, HostileFilesGiveTheDefaultsWithOneShortLine) {
    // A parser that recursed once for each bracket could exhaust the stack here, so depth has to
    // be limited while parsing.
    const std::string deep(100000, '[');
    struct Case {
        const char* name;
        std::string text;
        const char* fragment;
    };
    // The first text also holds a valid width of 800, but an overflowing number refuses the whole
    // file, even under a key that would otherwise just be reported as unknown.
    const Case cases[] = {
        {"number beyond a double", R"({"window_width": 800, "max_frame_delta": 1e999})",
         "number overflow"},
        {"number beyond a double under an unknown key", R"({"zoom": -1e999})", "number overflow"},
        {"deep nesting", deep, "nested deeper than"},
        {"invalid UTF-8", "{\"window_width\": \"\xff\xfe\"}", "syntax error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t lines_before = log.lines().size();
        expect_defaults(Settings::load(write(c.text)));
        ASSERT_EQ(log.lines().size(), lines_before + 1);
        EXPECT_TRUE(log.lines().back().find(c.fragment) != std::string::npos) << log.lines().back();
        EXPECT_LT(log.lines().back().size(), 400u);
    }
}

TEST_F(SettingsTest, BadValuesAreQuotedByTypeAndAShortPrefix) {
    // The brackets balance, so depth is the only reason to refuse this one.
    const std::string deep_value = std::string(100000, '[') + std::string(100000, ']');
    const std::string long_key(100000, 'k');
    std::string many_hosts = "1";
    // Produces 40001 elements that alternate between 1 and "h". The numbers make the list a bad
    // value, and its size makes it too long to quote in full.
    for (int i = 0; i < 20000; ++i) many_hosts += ", \"h\", 1";
    struct Case {
        const char* name;
        std::string text;
        std::string fragment;
    };
    // Each text parses, so the complaint concerns one key and quotes its type and the start of its
    // value. Control characters appear as \x and two hex digits: in "a.example\x0ab" the newline
    // is \x0a and the b after it belongs to the host.
    const Case cases[] = {
        // Within the nesting limit, but far too much to print.
        {"nested value",
         R"({"window_width": )" + std::string(120, '[') + std::string(120, ']') + "}",
         "\"window_width\": array [[[["},
        {"long string", R"({"window_height": ")" + std::string(100000, 'x') + "\"}",
         "\"window_height\": string \"xxxx"},
        {"long unknown key", "{\"" + long_key + "\": 1}", "unknown key \"kkkk"},
        {"long flag", R"({"status_overlay": ")" + std::string(200000, 'y') + "\"}",
         "\"status_overlay\": string \"yyyy"},
        {"long host list", R"({"open_url_hosts": [)" + many_hosts + "]}",
         "\"open_url_hosts\": array [1, \"h\", 1, "},
        // An address each part of the game would quote in its own lines.
        {"long address", R"({"probe_url": "https://)" + std::string(200000, 'u') + "\"}",
         "\"probe_url\": string \"https://uuuu"},
        {"NUL in an identifier", R"({"ads_first_game_id": "12\u0000"})",
         "\"ads_first_game_id\": string \"12\\x00\""},
        {"bell in an address", R"({"probe_url": "https://a.example/\u0007"})",
         "string \"https://a.example/\\x07\""},
        {"newline in a host", R"({"open_url_hosts": ["a.example\nb"]})",
         "array [\"a.example\\x0ab\"]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t lines_before = log.lines().size();
        expect_defaults(Settings::load(write(c.text)));
        ASSERT_EQ(log.lines().size(), lines_before + 1);
        const std::string& line = log.lines().back();
        EXPECT_NE(line.find(c.fragment), std::string::npos) << line.substr(0, 400);
        EXPECT_LT(line.size(), 400u);
        // Taking the byte as unsigned matters: where char is signed, bytes from 0x80 up would be
        // negative and count as control characters.
        EXPECT_TRUE(std::none_of(line.begin(), line.end(), [](unsigned char b) {
            return b < 0x20 || b == 0x7f;
        })) << line.substr(0, 400);
    }
    // Deeper than the limit, it is the file that is refused.
    expect_defaults(Settings::load(write(R"({"window_width": )" + deep_value + "}")));
    EXPECT_TRUE(log.contains("nested deeper than"));
}

TEST_F(SettingsTest, APathThatIsNotAFileGivesTheDefaultsAtOnce) {
    const std::filesystem::path fifo = dir.path() / "fifo.json";
    // Must succeed, or the path would not exist and the load would report a missing file instead
    // of a FIFO.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    // Both paths exist, so a check for existence is not enough; the log has to say what kind of
    // thing was found.
    const std::pair<std::filesystem::path, const char*> cases[] = {
        {dir.path(), "is a directory"},
        {fifo, "is a FIFO"},  // a plain open would wait for a writer for ever
    };
    for (const auto& [path, fragment] : cases) {
        SCOPED_TRACE(path.string());
        const std::size_t lines_before = log.lines().size();
        expect_defaults(Settings::load(path));
        ASSERT_EQ(log.lines().size(), lines_before + 1);
        EXPECT_NE(log.lines().back().find(fragment), std::string::npos) << log.lines().back();
    }
}

}  // namespace
