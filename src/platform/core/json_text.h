#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// JSON text that came from outside the program, before and after any parser has read it: depth
// limits, positions for messages, quoting. Knows no JSON library, so any header may include it.
namespace engine {

// Arrays and objects nested deeper than this are refused before parsing: everything that walks
// a document afterwards (checkers, builders, messages) recurses, and our own files stay far below.
inline constexpr int kMaxJsonDepth = 128;

// The byte where `text` opens its (max_depth + 1)-th nested array or object, if it does. Brackets
// inside strings do not count.
std::optional<std::size_t> find_excess_nesting(std::string_view text, int max_depth);

// "line L, column C" of a byte offset.
std::string line_and_column(std::string_view text, std::size_t byte);

// Shortens untrusted text for a log line: at most `max_bytes` (cut on a UTF-8 boundary, "..."
// added) with control characters shown as '?'.
std::string clip_text(std::string_view text, std::size_t max_bytes = 40);

namespace json_input_detail {
// Appends at most `budget` bytes of `text`, cut on a UTF-8 boundary ("..." added), control
// characters shown as '?'.
void append_clipped(std::string& out, std::string_view text, std::size_t budget);
}  // namespace json_input_detail

template <class Json>
struct JsonParse {
    std::optional<Json> document;
    std::string error;  // what is wrong and where, when there is no document
};

// Turns the parser's report into "syntax error at line 3, column 18 (...)" or "number overflow
// parsing '1e999' at line 1, column 7", quoting at most a short piece of the input.
std::string parse_failure(std::string_view text, std::size_t byte, std::string_view report);

}  // namespace engine
