/*
 * Holds the JSON reader to three promises: it reads values as the nlohmann library does, refuses
 * malformed text with a message that gives the position, and offers lookups that keep file order.
 * parse_json_doc returns a result with either a document or an error text, so the tests check the
 * document before they read from its root. The first two tests run tables of texts through the
 * parser, and the last walks one document through its accessors.
 */
#include "platform/core/json_doc.h"

#include <gtest/gtest.h>

#include <climits>
#include <nlohmann/json.hpp>
#include <string>

#include "support/json_doc_compare.h"

namespace {

using engine::JsonValue;
using engine::parse_json_doc;

// Every value reads as the JSON library reads it: same kinds (a dump tells a real 1.0 from a
// whole 1) and the same bits for reals.
TEST(JsonDocTest, ReadsWhatTheLibraryReads) {
    // These are C strings, which end at the first zero byte, so a NUL character can be given only
    // as an escape.
    const char* texts[] = {
        R"({"objects": [{"name": "a", "position": [0, -1.5, 2e3]}], "k": {}})",
        "[0, -0, 7, 1.0, 0.1, 1E+2, 1e-2, 123456789.123456789, 2.2250738585072014e-308]",
        "[4e-320, 1e-400, -1e-400]",  // a subnormal; beyond that a tiny number rounds to zero
        "[18446744073709551615, 18446744073709551616, -9223372036854775808]",
        "[-9223372036854775809, 99999999999999999999999]",  // beyond 64 bits: reals
        R"(["", "plain", "tab\there", "\"\\\/\b\f\n\r\t", "\u00e9\u20ac", "\ud83d\ude00"])",
        "[\"\\u0000 inside\", \"caf\xc3\xa9\", \"\xf0\x9f\x9a\x97\"]",
        " \t\r\n[true, false, null, [], {}, [[]], {\"a\": {\"b\": {}}}] \n",
        "\xEF\xBB\xBF{\"bom\": 1}",
        "\"a lone string\"",
        "-12",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        const auto parsed = parse_json_doc(text);
        ASSERT_TRUE(parsed.document) << parsed.error;
        // The ordered variant keeps members as written; the library's default type sorts keys, and
        // the dumps would then differ for objects whose keys are not in sorted order.
        const auto library = nlohmann::ordered_json::parse(text);
        EXPECT_EQ(testing_support::to_library_json(parsed.document->root()).dump(), library.dump());
    }
}

TEST(JsonDocTest, RefusesBadTextSayingWhatAndWhere) {
    // One text with its nesting limit and the start of the expected message; an empty want means
    // that the text must parse.
    struct Case {
        std::string text;
        int max_depth;
        std::string want;
    };
    // Lines and columns count from 1. A malformed number or word is reported at its first
    // character, an unclosed string at its opening quote and a bad escape at its backslash. In
    // "[01]" the 0 is already a complete number, so the error falls on the 1 in column 3. A
    // trailing comma is reported at the bracket after it, and a duplicate at the second key. The
    // limit of 2 admits "[[]]" but stops "[[[" at the third bracket, before the missing ends
    // matter.
    const Case cases[] = {
        {"", 128, "syntax error at line 1, column 1 ("},
        {"{\"a\": 1,}", 128, "syntax error at line 1, column 9 ("},
        {"{\n  \"objects\": [\n    {\"name\": \"a\",}\n  ]\n}\n", 128,
         "syntax error at line 3, column 18 ("},
        {"[1] 2", 128, "syntax error at line 1, column 5 ("},
        {"[1 2]", 128, "syntax error at line 1, column 4 ("},
        {"{\"a\" 1}", 128, "syntax error at line 1, column 6 ("},
        {"{1: 2}", 128, "syntax error at line 1, column 2 ("},
        {"[tru]", 128, "syntax error at line 1, column 2 ("},
        {"[01]", 128, "syntax error at line 1, column 3 ("},
        {"[1.]", 128, "syntax error at line 1, column 2 ("},
        {"[1e+]", 128, "syntax error at line 1, column 2 ("},
        {"[-]", 128, "syntax error at line 1, column 2 ("},
        {"[+1]", 128, "syntax error at line 1, column 2 ("},
        {"[\"open", 128, "syntax error at line 1, column 2 (unterminated string)"},
        {"[1, \xc3\xa9]", 128, "syntax error at line 1, column 5 (unexpected byte 0xc3;"},
        {"[1}", 128, "syntax error at line 1, column 3 (unexpected '}'; expected ',' or ']')"},
        {"[\"a\nb\"]", 128, "syntax error at line 1, column 4 (a control character"},
        {R"(["\x"])", 128, "syntax error at line 1, column 3 (invalid escape"},
        {R"(["\u12G4"])", 128, "syntax error at line 1, column 3 ("},
        {R"(["\udc00"])", 128, "syntax error at line 1, column 3 (a low surrogate"},
        {R"(["\ud800x"])", 128, "syntax error at line 1, column 3 (a high surrogate"},
        {R"(["\ud800\u0041"])", 128, "syntax error at line 1, column 3 (a high surrogate"},
        {"[\"\xff\"]", 128, "syntax error at line 1, column 3 (invalid UTF-8"},
        {"[\"\xc0\xaf\"]", 128, "syntax error at line 1, column 3 (invalid UTF-8"},  // overlong
        {"[\"\xed\xa0\x80\"]", 128,
         "syntax error at line 1, column 3 (invalid UTF-8"},  // an encoded surrogate
        {"[\"\xf4\x90\x80\x80\"]", 128,
         "syntax error at line 1, column 3 (invalid UTF-8"},  // beyond U+10FFFF
        {"[\"\xe2\x82\"]", 128, "syntax error at line 1, column 3 (invalid UTF-8"},  // cut short
        {"{\"a\":\n  1e999}", 128, "number overflow parsing '1e999' at line 2, column 3"},
        {"[-1e400]", 128, "number overflow parsing '-1e400' at line 1, column 2"},
        {"[[[", 2, "nested deeper than 2 levels at line 1, column 3"},
        {"[{\"a\": [1]}]", 2, "nested deeper than 2 levels at line 1, column 8"},
        {"[[]]", 2, ""},
        {R"({"a": 1, "b": 2, "a": 3})", 128, "duplicate key \"a\" at line 1, column 18"},
        {R"({"x": {"k": 1}, "y": {"k": 2}})", 128, ""},  // the same key in two objects
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The limit is passed per case, so nesting can be tested with short texts.
        const auto parsed = parse_json_doc(c.text, c.max_depth);
        if (c.want.empty()) {
            EXPECT_TRUE(parsed.document) << parsed.error;
            // An accepted text has no message to compare.
            continue;
        }
        EXPECT_FALSE(parsed.document);
        // Position 0 makes this a prefix match. A want that ends in "(" fixes the kind of error
        // and its place but leaves the explanation in brackets free to change.
        EXPECT_EQ(parsed.error.find(c.want), 0u) << parsed.error;
    }

    // A big object's keys are compared by sorting them.
    std::string big = "{";
    // Each member ends with a comma, so the text is completed below by one more member and the
    // closing brace.
    for (int i = 0; i < 40; ++i)
        big += "\"k" + std::to_string(i) + "\": " + std::to_string(i) + ", ";
    // Proves that the 41 distinct keys pass, so the refusal that follows is due to the repeated
    // key and not to the size.
    const auto unique = parse_json_doc(big + "\"last\": 0}");
    EXPECT_TRUE(unique.document) << unique.error;
    // The repeat stands far from the first "k7", with 32 other keys between them, so comparing
    // neighbours in file order would miss it.
    const auto repeated = parse_json_doc(big + "\"k7\": 0}");
    ASSERT_FALSE(repeated.document);
    EXPECT_NE(repeated.error.find("duplicate key \"k7\""), std::string::npos) << repeated.error;
}

TEST(JsonDocTest, LooksUpMembersAndElementsInFileOrder) {
    const auto parsed = parse_json_doc(R"({"z": [10, [20, 21], {"q": 1}, 30], "a": "text",
        "n": null, "small": -2147483648, "big": 2147483648, "max": 2147483647,
        "below": -2147483649, "real": 3.0})");
    ASSERT_TRUE(parsed.document) << parsed.error;
    const JsonValue root = parsed.document->root();

    std::string keys;
    // The keys are not in alphabetical order, so a reader that sorted them would fail here.
    for (const auto& [key, value] : root.members()) keys += std::string(key) + " ";
    EXPECT_EQ(keys, "z a n small big max below real ");
    EXPECT_EQ(root.size(), 8u);

    const JsonValue list = *root.find("z");
    ASSERT_EQ(list.size(), 4u);
    // An index counts the direct elements of the list: the nested array and object take one place
    // each, whatever they contain.
    EXPECT_EQ(list[3].get<int>(), 30);  // past a nested array and object
    EXPECT_EQ(list[1][1].get<int>(), 21);
    int sum = 0;
    // Adds 10 and 30; the nested array and object are not numbers and count as 0.
    for (const JsonValue item : list.elements()) sum += item.is_number() ? item.get<int>() : 0;
    EXPECT_EQ(sum, 40);

    EXPECT_EQ(root.find("a")->string(), "text");
    // find() tells a missing key from a null value, while find_or_null() gives null for both, so
    // callers that must know the difference need find().
    EXPECT_FALSE(root.find("missing"));
    EXPECT_TRUE(root.find_or_null("missing").is_null());
    EXPECT_TRUE(root.find_or_null("n").is_null());
    EXPECT_TRUE(list.find_or_null("z").is_null()) << "an array has no members";
    // On an array, members() gives an empty range, so a loop over it does nothing.
    EXPECT_EQ(list.members().begin() != list.members().end(), false);

    // is_int() asks whether the value fits an int, not just whether it is whole: 2147483647 and
    // -2147483648 are the last that do, and one step beyond either is refused.
    EXPECT_TRUE(root.find("small")->is_int());
    EXPECT_TRUE(root.find("max")->is_int());
    EXPECT_FALSE(root.find("big")->is_int());
    EXPECT_FALSE(root.find("below")->is_int());
    EXPECT_FALSE(root.find("real")->is_int()) << "3.0 is written as a real";
    // The smallest int has no positive counterpart, so a reader that built the magnitude in an int
    // and then negated it would overflow here.
    EXPECT_EQ(root.find("small")->get<int>(), INT_MIN);
}

}  // namespace
