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

// How every value from outside is quoted in a log line or a message: at most about `max_bytes`
// ("..." added when cut, never inside a character), control characters and bytes that are not
// UTF-8 written as \xNN.
std::string clip_text(std::string_view text, std::size_t max_bytes = 40);

namespace json_input_detail {
// Appends `text` as clip_text() quotes it, writing at most `budget` bytes before the "...".
void append_clipped(std::string& out, std::string_view text, std::size_t budget);
// The largest cut of already clipped text at or below `size` that splits no character or escape.
std::size_t unit_boundary(std::string_view clipped, std::size_t size);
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
