#include "platform/core/json_input.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

namespace {

using nlohmann::json;

TEST(JsonInputTest, NestingIsCountedOutsideStringsOnly) {
    struct Case {
        const char* text;
        int max_depth;
        std::optional<std::size_t> at;
    };
    const Case cases[] = {
        {"[[1]]", 2, std::nullopt},
        {"[[1]]", 1, 1},
        {R"({"a": {"b": [1]}})", 2, 12},
        {R"(["[[[[", "{{{{"])", 1, std::nullopt},
        {R"(["\"[[[[", "\\", [2]])", 1, 17},  // escapes end where they should
        {"]]]][[", 1, 5},                     // stray closers do not buy depth
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(engine::find_excess_nesting(c.text, c.max_depth), c.at);
    }
}

TEST(JsonInputTest, DescriptionsGiveTheTypeAndAShortPrefix) {
    const std::string long_text(100000, 'x');
    struct Case {
        json value;
        std::string want;
    };
    const Case cases[] = {
        {json(7), "number 7"},
        {json(nullptr), "null null"},
        {json("a\tb\x01"), "string \"a\\x09b\\x01\""},
        {json::array({1, 2, 3}), "array [1, 2, 3]"},
        {json{{"k", json::array({true})}}, "object {\"k\": [true]}"},
        {json(long_text), "string \"" + std::string(39, 'x') + "..."},
        {json{{long_text, 1}}, "object {\"" + std::string(38, 'x') + "..."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(engine::describe_json(c.value), c.want);
    }

    // Built in code, so no parser limit stands in the way: the budget bounds the walk. (Built
    // in place: copying a value this deep would itself overflow the stack.)
    json deep = json::array();
    json* innermost = &deep;
    for (int i = 0; i < 100000; ++i) innermost = &innermost->emplace_back(json::array());
    EXPECT_EQ(engine::describe_json(deep), "array " + std::string(40, '[') + "...");
}

TEST(JsonInputTest, ClippingNeverSplitsAUtf8Sequence) {
    // "é" is two bytes; five bytes would end inside the third.
    EXPECT_EQ(engine::clip_text("\xc3\xa9\xc3\xa9\xc3\xa9", 5), "\xc3\xa9\xc3\xa9...");
    EXPECT_EQ(engine::clip_text("short", 40), "short");
}

TEST(JsonInputTest, ClippingEscapesWhatATerminalWouldNotShowAsText) {
    struct Case {
        const char* name;
        std::string text;
        std::size_t max_bytes;
        std::string want;
    };
    const Case cases[] = {
        {"NUL", std::string("a\0b", 3), 40, "a\\x00b"},
        {"newline and escape", "a\n\x1b[2J", 40, "a\\x0a\\x1b[2J"},
        {"delete", "\x7f", 40, "\\x7f"},
        {"stray continuation byte",
         "a\x80"
         "b",
         40, "a\\x80b"},
        {"cut-off sequence at the end", "ok\xe2\x82", 40, "ok\\xe2\\x82"},
        {"overlong slash", "\xc0\xaf", 40, "\\xc0\\xaf"},
        {"surrogate", "\xed\xa0\x80", 40, "\\xed\\xa0\\x80"},
        {"beyond U+10FFFF", "\xf4\x90\x80\x80", 40, "\\xf4\\x90\\x80\\x80"},
        {"four-byte character kept", "\xf0\x9f\x9a\x97", 40, "\xf0\x9f\x9a\x97"},
        // An escape is four bytes of the budget and is never cut in two.
        {"escape past the budget", "abc\x01", 5, "abc..."},
        {"escapes fill the budget", std::string(3, '\0'), 8, "\\x00\\x00..."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(engine::clip_text(c.text, c.max_bytes), c.want);
    }

    // A megabyte of control characters still makes a short line.
    const std::string clipped = engine::clip_text(std::string(1 << 20, '\x01'));
    EXPECT_LE(clipped.size(), 40u + 3u);
    EXPECT_TRUE(clipped.ends_with("...")) << clipped;

    // The type-and-prefix form never ends inside an escape either.
    const std::string described = engine::describe_json(nlohmann::json(std::string(100, '\n')));
    EXPECT_TRUE(described.ends_with("\\x0a...")) << described;
}

TEST(JsonInputTest, ParseFailuresSayWhatAndWhere) {
    struct Case {
        const char* text;
        std::string want;
    };
    const Case cases[] = {
        {"{\"a\":\n  1e999}", "number overflow parsing '1e999' at line 2, column 3"},
        {"{\"a\": 1,}", "syntax error at line 1, column 9 ("},
        {"[[[", "nested deeper than 2 levels at line 1, column 3"},
        {"", "syntax error at line 1, column 1 ("},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The ordered flavour parses the same way; scenes may keep their keys' order with it.
        const auto plain = engine::parse_json<json>(c.text, 2);
        const auto ordered = engine::parse_json<nlohmann::ordered_json>(c.text, 2);
        EXPECT_FALSE(plain.document);
        EXPECT_FALSE(ordered.document);
        EXPECT_TRUE(plain.error.starts_with(c.want)) << plain.error;
        EXPECT_EQ(ordered.error, plain.error);
    }
    const auto good = engine::parse_json<nlohmann::ordered_json>(R"({"b": 1, "a": [2]})", 2);
    ASSERT_TRUE(good.document);
    EXPECT_EQ(good.document->dump(), R"({"b":1,"a":[2]})");
}

}  // namespace
