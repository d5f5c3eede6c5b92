/*
 * Checks JSON text before parsing and words the messages about it. One scan finds nesting beyond a
 * limit without recursing; the other functions turn a byte offset and a parser's report into a
 * short message. Quoted text goes through append_clipped, which escapes bytes and cuts only
 * between whole units, and unit_boundary relies on that escape format when such text is cut again.
 * Columns and budgets count bytes, not characters.
 */
#include "platform/core/json_text.h"

namespace engine {

std::optional<std::size_t> find_excess_nesting(std::string_view text, int max_depth) {
    int depth = 0;
    bool in_string = false;
    bool escaped = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (in_string) {
            // The byte after a backslash is skipped, so an escaped quote does not end the string
            // and brackets after it stay uncounted.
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
            // With max_depth 2, "[[[" returns 2, the offset of the third bracket.
            if (++depth > max_depth) return i;
        } else if ((c == ']' || c == '}') && depth > 0) {
            // Depth stops at zero, so stray closers cannot buy room for deeper nesting later.
            // Bracket kinds are not matched here.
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
namespace {

// Bytes in the well-formed UTF-8 sequence at `at`, or 0 when it is not one (a stray continuation
// byte, an overlong form, a surrogate, a code point past U+10FFFF, a cut-off end).
std::size_t utf8_length(std::string_view text, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80) return 1;
    std::size_t length = 0;
    // These bounds apply to the second byte only, where overlong forms, surrogates and values past
    // the last code point show; later bytes take the full continuation range.
    unsigned char low = 0x80;
    unsigned char high = 0xbf;
    if (lead >= 0xc2 && lead <= 0xdf) {
        length = 2;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        length = 3;
        if (lead == 0xe0) low = 0xa0;
        if (lead == 0xed) high = 0x9f;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        length = 4;
        if (lead == 0xf0) low = 0x90;
        if (lead == 0xf4) high = 0x8f;
    } else {
        return 0;
    }
    // Must precede the loop, which reads up to length - 1 bytes past the lead.
    if (at + length > text.size()) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        const unsigned char next = byte(at + i);
        if (next < (i == 1 ? low : 0x80) || next > (i == 1 ? high : 0xbf)) return 0;
    }
    return length;
}

void append_escaped_byte(std::string& out, unsigned char byte) {
    constexpr char kHex[] = "0123456789abcdef";
    out += "\\x";
    out += kHex[byte >> 4];
    out += kHex[byte & 0xf];
}

}  // namespace

void append_clipped(std::string& out, std::string_view text, std::size_t budget) {
    // The budget leaves out the closing "...", so a clipped result can exceed it by three bytes.
    const std::size_t limit = out.size() + budget;
    std::size_t at = 0;
    while (at < text.size()) {
        const auto byte = static_cast<unsigned char>(text[at]);
        const std::size_t length = utf8_length(text, at);
        // Control characters and bytes that are not UTF-8 would garble a terminal or a log viewer.
        const bool escape = length == 0 || byte < 0x20 || byte == 0x7f;
        // An escape takes four bytes: 0x1b becomes \x1b.
        const std::size_t written = escape ? 4 : length;
        if (out.size() + written > limit) break;
        if (escape) {
            append_escaped_byte(out, byte);
            // Only one byte is consumed, so a valid character right after a bad byte is still
            // kept.
            ++at;
        } else {
            out.append(text.substr(at, length));
            at += length;
        }
    }
    if (at < text.size()) out += "...";
}

std::size_t unit_boundary(std::string_view clipped, std::size_t size) {
    if (size >= clipped.size()) return clipped.size();
    // Inside an escape: back to its backslash.
    for (std::size_t back = 1; back <= 3 && back <= size; ++back) {
        // Cutting "ab\x1b" at 4 finds the backslash at 2 and returns 2, dropping the whole escape.
        const std::size_t start = size - back;
        if (clipped.compare(start, 2, "\\x") == 0 && start + 4 > size) return start;
    }
    while (size > 0 && (static_cast<unsigned char>(clipped[size]) & 0xc0) == 0x80) --size;
    return size;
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
        // Without a ": " the detail is empty and the parentheses are left out.
        report = detail == report.npos ? std::string_view() : report.substr(detail + 2);
        return "syntax error at " + where +
               (report.empty() ? "" : " (" + clip_text(report, 120) + ")");
    }
    return clip_text(report, 120) + " at " + where;
}

}  // namespace engine
