#pragma once

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/core/json_text.h"

// Parsing and quoting JSON that came from outside the program into the JSON library's documents:
// a file a user may have edited, truncated or filled with junk. Nothing here throws or recurses
// without a bound.
namespace engine {

// A JSON whole number that fits an int without wrapping.
inline bool is_json_int(const nlohmann::json& v) {
    if (!v.is_number_integer()) return false;
    if (v.is_number_unsigned()) return v.get<std::uint64_t>() <= INT_MAX;
    const std::int64_t i = v.get<std::int64_t>();
    return i >= INT_MIN && i <= INT_MAX;
}

namespace json_input_detail {
template <class Json>
void append_prefix(std::string& out, const Json& value, std::size_t end) {
    // Each level writes at least one byte, so the budget bounds the recursion too.
    if (out.size() >= end) return;
    if (value.is_object()) {
        out += '{';
        bool first = true;
        for (auto it = value.begin(); it != value.end() && out.size() < end; ++it, first = false) {
            if (!first) out += ", ";
            out += '"';
            append_clipped(out, it.key(), end - std::min(end, out.size()));
            out += "\": ";
            append_prefix(out, it.value(), end);
        }
        out += '}';
    } else if (value.is_array()) {
        out += '[';
        bool first = true;
        for (auto it = value.begin(); it != value.end() && out.size() < end; ++it, first = false) {
            if (!first) out += ", ";
            append_prefix(out, *it, end);
        }
        out += ']';
    } else if (value.is_string()) {
        out += '"';
        append_clipped(out, value.template get_ref<const typename Json::string_t&>(),
                       end - std::min(end, out.size()));
        out += '"';
    } else {
        out += value.dump();  // a number, true, false or null: short by nature
    }
}

// Records where the parser gave up, which the library's exceptions only partly carry.
template <class Json>
class PositionedDomParser : public nlohmann::detail::json_sax_dom_parser<Json> {
public:
    explicit PositionedDomParser(Json& root)
        : nlohmann::detail::json_sax_dom_parser<Json>(root, false) {}

    template <class Exception>
    bool parse_error(std::size_t bytes_read, const std::string& token, const Exception& error) {
        failed = true;
        // The parser stands just past the fault; a number out of range is read whole first, so
        // step back to its start.
        std::size_t back = 1;
        if constexpr (std::is_same_v<Exception, nlohmann::detail::out_of_range>) {
            back = std::max<std::size_t>(token.size(), 1);
        }
        byte = bytes_read >= back ? bytes_read - back : 0;
        message = error.what();
        return false;
    }

    bool failed = false;
    std::size_t byte = 0;
    std::string message;
};
}  // namespace json_input_detail

// A value described for a message: its type and the start of its text, never the whole of it
// ("object {\"a\": {\"a\": [1, 2, ...").
template <class Json>
std::string describe_json(const Json& value, std::size_t max_bytes = 40) {
    std::string prefix;
    json_input_detail::append_prefix(prefix, value, max_bytes);
    if (prefix.size() > max_bytes) {
        prefix.resize(json_input_detail::unit_boundary(prefix, max_bytes));
        if (!prefix.ends_with("...")) prefix += "...";
    }
    return std::string(value.type_name()) + " " + prefix;
}

// Parses untrusted text into a document, or says what is wrong and where. Catches every error
// the library can raise (syntax, invalid UTF-8, numbers beyond the number type's range).
template <class Json>
JsonParse<Json> parse_json(std::string_view text, int max_depth = kMaxJsonDepth) {
    if (const auto deep = find_excess_nesting(text, max_depth)) {
        return {std::nullopt, "nested deeper than " + std::to_string(max_depth) + " levels at " +
                                  line_and_column(text, *deep)};
    }
    Json document;
    json_input_detail::PositionedDomParser<Json> parser(document);
    try {
        Json::sax_parse(text.begin(), text.end(), &parser);
    } catch (const nlohmann::json::exception& error) {
        return {std::nullopt, clip_text(error.what(), 160)};
    }
    if (parser.failed) return {std::nullopt, parse_failure(text, parser.byte, parser.message)};
    return {std::move(document), {}};
}

}  // namespace engine
