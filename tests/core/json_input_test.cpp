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
        {json("a\tb\x01"), "string \"a?b?\""},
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
