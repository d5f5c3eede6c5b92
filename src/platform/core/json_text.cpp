#include "platform/core/json_text.h"

namespace engine {

std::optional<std::size_t> find_excess_nesting(std::string_view text, int max_depth) {
    int depth = 0;
    bool in_string = false;
    bool escaped = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (in_string) {
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                in_string = false;
            }
        } else if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            if (++depth > max_depth) return i;
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return std::nullopt;
}

std::string line_and_column(std::string_view text, std::size_t byte) {
    std::size_t line = 1;
    std::size_t column = 1;
    for (std::size_t i = 0; i < byte && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

namespace json_input_detail {

void append_clipped(std::string& out, std::string_view text, std::size_t budget) {
    std::size_t take = std::min(text.size(), budget);
    // Never split a UTF-8 sequence: back off over continuation bytes.
    if (take < text.size()) {
        while (take > 0 && (static_cast<unsigned char>(text[take]) & 0xc0) == 0x80) --take;
    }
    for (std::size_t i = 0; i < take; ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        out += byte < 0x20 || byte == 0x7f ? '?' : text[i];
    }
    if (take < text.size()) out += "...";
}

}  // namespace json_input_detail

std::string clip_text(std::string_view text, std::size_t max_bytes) {
    std::string out;
    json_input_detail::append_clipped(out, text, max_bytes);
    return out;
}

std::string parse_failure(std::string_view text, std::size_t byte, std::string_view report) {
    // The library's reports read "[json.exception.parse_error.101] parse error at line 1,
    // column 2: syntax error while parsing value - ..."; keep the part after the position.
    if (const auto tag_end = report.find("] "); report.starts_with('[') && tag_end != report.npos) {
        report.remove_prefix(tag_end + 2);
    }
    const std::string where = line_and_column(text, byte);
    if (report.starts_with("parse error")) {
        const auto detail = report.find(": ");
        report = detail == report.npos ? std::string_view() : report.substr(detail + 2);
        return "syntax error at " + where +
               (report.empty() ? "" : " (" + clip_text(report, 120) + ")");
    }
    return clip_text(report, 120) + " at " + where;
}

}  // namespace engine
