/*
 * Reads JSON text into one flat array of nodes and one buffer of decoded strings, and gives read
 * access to the result. Nodes lie in the order of the text: a container comes before its children,
 * and an object's key is a node in front of its value. A container's span counts itself and
 * everything below it, so [1,[2,3]] makes 5 nodes, with an outer span of 5 and an inner one of 3.
 * JsonValue finds its way by these spans. parse_json_doc() runs a JsonDocReader over the text
 * once, and the first error ends the parse with a message and no document.
 */
#include "platform/core/json_doc.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace engine {

namespace {
// Has static lifetime, so find_or_null() can point at it when the document has no node for a key.
const JsonNode kNullNode;
}

// The reader stores a whole number as kInteger if it has a minus sign and as kUnsigned otherwise,
// so one bound each is enough: 2147483648 fails and -2147483648 passes. 1.0 is a kReal and is
// refused.
bool JsonValue::is_int() const {
    if (node_->type == JsonType::kUnsigned) return node_->natural <= INT_MAX;
    if (node_->type == JsonType::kInteger) return node_->integer >= INT_MIN;
    return false;
}

// Range is tested, not precision: 0.1 passes although a float rounds it, while 1e39 fails, since
// converting a double beyond float's range is undefined.
bool JsonValue::is_float() const {
    if (!is_number()) return false;
    const double x = get<double>();
    return std::isfinite(x) && std::fabs(x) <= static_cast<double>(FLT_MAX);
}

const char* JsonValue::type_name() const {
    switch (node_->type) {
        case JsonType::kNull:
            return "null";
        case JsonType::kBoolean:
            return "boolean";
        case JsonType::kString:
            return "string";
        case JsonType::kArray:
            return "array";
        case JsonType::kObject:
            return "object";
        default:
            return "number";
    }
}

// The caller must keep i below the number of elements. The walk steps over each earlier element
// with all its children, so elements() is the cheaper way through a whole list.
JsonValue JsonValue::operator[](std::size_t i) const {
    const JsonNode* element = node_ + 1;
    for (; i > 0; --i) element += element->extent();
    return {element, text_};
}

std::optional<JsonValue> JsonValue::find(std::string_view key) const {
    // A value that is not an object has no members and gives nullopt. Parsing refuses repeated
    // keys, so the first match is the only one.
    for (const JsonMember& member : members()) {
        if (member.key == key) return member.value;
    }
    return std::nullopt;
}

JsonValue JsonValue::find_or_null(std::string_view key) const {
    // An absent key and a key set to null look the same here; find() tells them apart.
    return find(key).value_or(JsonValue(&kNullNode, text_));
}

JsonRange<JsonElementIterator> JsonValue::elements() const {
    const JsonNode* first = node_ + 1;
    // For an array, span leads just past its last descendant. Anything else gives an empty range,
    // so callers may loop without checking the type.
    const JsonNode* last = is_array() ? node_ + node_->span : first;
    return {{first, text_}, {last, text_}};
}

JsonRange<JsonMemberIterator> JsonValue::members() const {
    const JsonNode* first = node_ + 1;
    const JsonNode* last = is_object() ? node_ + node_->span : first;
    return {{first, text_}, {last, text_}};
}

// Recursive descent, bounded by the nesting limit. Errors name the byte where the offending
// token starts.
class JsonDocReader {
public:
    JsonDocReader(std::string_view text, int max_depth, JsonDoc& doc)
        : text_(text), max_depth_(max_depth), doc_(doc) {}

    // Meant for one call per reader, as neither pos_ nor the document is reset. After false, error
    // is set and doc_ holds a partial tree.
    bool read() {
        // Files saved by some editors open with a byte order mark.
        if (text_.starts_with("\xEF\xBB\xBF")) pos_ = 3;
        // Room for the most nodes the text can hold (every value or key follows the start or
        // one of these four), so the array never moves while it fills; pages of it that stay
        // unused are never touched. Strings take at most the bytes that spell them.
        std::size_t most = 1;
        // {"a":1,"b":2} gives 1 + 4 = 5: the object, two keys and two values. The same characters
        // inside strings only make the estimate larger.
        for (const char c : text_) most += c == ',' || c == ':' || c == '[' || c == '{';
        doc_.nodes_.reserve(most);
        doc_.text_.reserve(text_.size());
        // The outermost container is level 1, so a limit of 1 takes [1] and refuses [[1]]. Plain
        // values do not count as a level.
        if (!value(0)) return false;
        skip_space();
        if (pos_ < text_.size()) return syntax(pos_, "expected the end of the input");
        return true;
    }

    std::string error;

private:
    struct Key {
        std::uint32_t text, size;
        std::size_t at;  // in the input
    };

    // The constant false lets callers record the error and give up in one statement.
    bool syntax(std::size_t at, std::string_view detail) {
        error = "syntax error at " + line_and_column(text_, at) + " (" + std::string(detail) + ")";
        return false;
    }
    bool unexpected(std::size_t at, std::string_view expected) {
        if (at >= text_.size())
            return syntax(at, "unexpected end of input; expected " + std::string(expected));
        // Unsigned, so that a byte such as 0xe9 prints as 0xe9 even where plain char is signed.
        const auto byte = static_cast<unsigned char>(text_[at]);
        // A byte that is not printable ASCII is named by its value, so the log line stays text.
        char shown[16];
        std::snprintf(shown, sizeof shown, byte < 0x20 || byte >= 0x7f ? "byte 0x%02x" : "'%c'",
                      byte);
        return syntax(at,
                      "unexpected " + std::string(shown) + "; expected " + std::string(expected));
    }

    void skip_space() {
        while (pos_ < text_.size()) {
            const char c = text_[pos_];
            if (c != ' ' && c != '\n' && c != '\r' && c != '\t') return;
            ++pos_;
        }
    }

    std::size_t add(JsonType type) {
        doc_.nodes_.emplace_back().type = type;
        return doc_.nodes_.size() - 1;
    }

    bool value(int depth) {
        skip_space();
        if (pos_ >= text_.size()) return unexpected(pos_, "a value");
        switch (text_[pos_]) {
            case '{':
                return object(depth + 1);
            case '[':
                return array(depth + 1);
            case '"':
                return string(JsonType::kString);
            case 't':
                return literal("true", JsonType::kBoolean, true);
            case 'f':
                return literal("false", JsonType::kBoolean, false);
            case 'n':
                return literal("null", JsonType::kNull, false);
            default:
                // Also receives bytes that can start no value; number() reports those.
                return number();
        }
    }

    bool literal(std::string_view word, JsonType type, bool flag) {
        // Only the word itself is compared, so in "truex" the x is left for the caller to reject.
        // Near the end of the text substr() gives fewer characters and the comparison fails.
        if (text_.substr(pos_, word.size()) != word) return syntax(pos_, "invalid literal");
        pos_ += word.size();
        doc_.nodes_[add(type)].flag = flag;
        return true;
    }

    // Containers are read by recursion, so this limit also bounds the stack.
    bool open(int depth) {
        if (depth <= max_depth_) return true;
        error = "nested deeper than " + std::to_string(max_depth_) + " levels at " +
                line_and_column(text_, pos_);
        return false;
    }

    bool at(char c) const { return pos_ < text_.size() && text_[pos_] == c; }

    // An array or object opening at pos_; `item` reads one element or member.
    template <class Item>
    bool container(int depth, JsonType type, char closer, Item item) {
        if (!open(depth)) return false;
        // Added before the children are read, since the node must lie in front of them. The index
        // is kept to fill in size and span afterwards.
        const std::size_t node = add(type);
        ++pos_;
        std::uint32_t count = 0;
        skip_space();
        if (at(closer)) {
            ++pos_;
        } else {
            while (true) {
                // After a comma an item must follow, so the ']' in [1,] is refused where a value
                // is expected.
                if (!item()) return false;
                ++count;
                skip_space();
                if (at(',')) {
                    ++pos_;
                    continue;
                }
                if (at(closer)) {
                    ++pos_;
                    break;
                }
                return unexpected(pos_, closer == ']' ? "',' or ']'" : "',' or '}'");
            }
        }
        doc_.nodes_[node].size = count;
        // This node and all those added since: for [1,2] the span is 3, while size is 2.
        doc_.nodes_[node].span = static_cast<std::uint32_t>(doc_.nodes_.size() - node);
        return true;
    }

    bool array(int depth) {
        return container(depth, JsonType::kArray, ']', [&] { return value(depth); });
    }

    bool object(int depth) {
        // keys_ works as a stack. Nested objects put their keys on top and take them off again, so
        // at the closing brace the entries from here on are this object's own.
        const std::size_t first_key = keys_.size();
        const bool read = container(depth, JsonType::kObject, '}', [&] {
            skip_space();
            if (!at('"')) return unexpected(pos_, "a key");
            const std::size_t key_at = pos_;
            if (!string(JsonType::kString)) return false;
            const JsonNode& key = doc_.nodes_.back();
            keys_.push_back({key.text, key.size, key_at});
            skip_space();
            if (!at(':')) return unexpected(pos_, "':'");
            ++pos_;
            return value(depth);
        });
        if (!read || !unique_keys(first_key)) return false;
        keys_.resize(first_key);
        return true;
    }

    std::string_view key_text(const Key& key) const {
        return std::string_view(doc_.text_).substr(key.text, key.size);
    }

    // The same key twice in one object: a library would keep one of them silently.
    bool unique_keys(std::size_t first) {
        const auto begin = keys_.begin() + static_cast<std::ptrdiff_t>(first);
        const auto end = keys_.end();
        const Key* repeated = nullptr;
        // Up to 16 keys take at most 120 comparisons and no copy. Beyond that, sorting brings
        // equal keys side by side.
        if (end - begin <= 16) {
            for (auto later = begin; later != end && !repeated; ++later) {
                for (auto earlier = begin; earlier != later; ++earlier) {
                    if (key_text(*earlier) == key_text(*later)) {
                        repeated = &*later;
                        break;
                    }
                }
            }
        } else {
            sorted_.assign(begin, end);
            std::sort(sorted_.begin(), sorted_.end(), [this](const Key& a, const Key& b) {
                const auto ka = key_text(a), kb = key_text(b);
                // Equal keys are ordered by their place in the input, so the second of a pair is
                // the repeat that the message should point at.
                return ka != kb ? ka < kb : a.at < b.at;
            });
            // If several keys repeat, this names the first in byte order, whereas the loop above
            // names the first repeat in the input.
            for (std::size_t i = 1; i < sorted_.size() && !repeated; ++i) {
                if (key_text(sorted_[i - 1]) == key_text(sorted_[i])) repeated = &sorted_[i];
            }
        }
        if (!repeated) return true;
        error = "duplicate key \"" + clip_text(key_text(*repeated)) + "\" at " +
                line_and_column(text_, repeated->at);
        return false;
    }

    // Validates one UTF-8 sequence starting at pos_ (a byte of 0x80 or above) and copies it.
    bool utf8(std::string& out) {
        // Past the end this gives 0, which lies outside each range below, so a sequence cut off by
        // the end of the text is refused.
        const auto byte = [&](std::size_t i) {
            return pos_ + i < text_.size() ? static_cast<unsigned char>(text_[pos_ + i]) : 0;
        };
        const unsigned char lead = byte(0);
        std::size_t length = 0;
        unsigned char low = 0x80, high = 0xBF;  // the second byte's range
        // 0xC0 and 0xC1 could only start overlong forms of ASCII, and 0x80 to 0xBF are
        // continuation bytes, so none of them may lead.
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            if (lead == 0xE0) low = 0xA0;   // no overlong forms
            if (lead == 0xED) high = 0x9F;  // no surrogates
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            if (lead == 0xF0) low = 0x90;
            if (lead == 0xF4) high = 0x8F;  // nothing beyond U+10FFFF
        } else {
            return syntax(pos_, "invalid UTF-8 in a string");
        }
        if (byte(1) < low || byte(1) > high) return syntax(pos_, "invalid UTF-8 in a string");
        for (std::size_t i = 2; i < length; ++i) {
            if (byte(i) < 0x80 || byte(i) > 0xBF) return syntax(pos_, "invalid UTF-8 in a string");
        }
        out.append(text_.substr(pos_, length));
        pos_ += length;
        return true;
    }

    // Writes one to four bytes; U+20AC becomes E2 82 AC. Surrogates are not checked here, because
    // escape() has refused or combined them before.
    static void append_code_point(std::string& out, std::uint32_t cp) {
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }

    // Four hex digits after "\u" at pos_.
    std::optional<std::uint32_t> hex4() {
        if (pos_ + 4 > text_.size()) return std::nullopt;
        std::uint32_t cp = 0;
        const char* first = text_.data() + pos_;
        const auto [end, ec] = std::from_chars(first, first + 4, cp, 16);
        // Conversion stops at the first character that is not a hex digit, so "12G4" ends after
        // two and is refused. pos_ moves only on success.
        if (ec != std::errc() || end != first + 4) return std::nullopt;
        pos_ += 4;
        return cp;
    }

    bool escape(std::string& out) {
        const std::size_t at = pos_;  // the backslash
        ++pos_;
        if (pos_ >= text_.size()) return syntax(at, "unterminated string");
        const char c = text_[pos_++];
        switch (c) {
            case '"':
                out += '"';
                return true;
            case '\\':
                out += '\\';
                return true;
            case '/':
                out += '/';
                return true;
            case 'b':
                out += '\b';
                return true;
            case 'f':
                out += '\f';
                return true;
            case 'n':
                out += '\n';
                return true;
            case 'r':
                out += '\r';
                return true;
            case 't':
                out += '\t';
                return true;
            case 'u':
                break;
            default:
                return syntax(at, "invalid escape in a string");
        }
        const auto first = hex4();
        if (!first) return syntax(at, "'\\u' must be followed by 4 hex digits");
        std::uint32_t cp = *first;
        // Half of a surrogate pair has no UTF-8 form of its own, so either half alone is an error.
        if (cp >= 0xDC00 && cp <= 0xDFFF) return syntax(at, "a low surrogate without a high one");
        if (cp >= 0xD800 && cp <= 0xDBFF) {
            if (text_.substr(pos_, 2) != "\\u") {
                return syntax(at, "a high surrogate must be followed by a low one");
            }
            pos_ += 2;
            const auto second = hex4();
            if (!second || *second < 0xDC00 || *second > 0xDFFF) {
                return syntax(at, "a high surrogate must be followed by a low one");
            }
            cp = 0x10000 + ((cp - 0xD800) << 10) + (*second - 0xDC00);
        }
        append_code_point(out, cp);
        return true;
    }

    // A string at pos_ (its opening quote) into the text buffer.
    bool string(JsonType type) {
        const std::size_t at = pos_;
        ++pos_;
        std::string& out = doc_.text_;
        // Strings lie end to end in the shared buffer with nothing between them, so the node needs
        // this offset and a size.
        const std::size_t start = out.size();
        while (true) {
            // Runs of plain characters are copied whole.
            std::size_t run = pos_;
            while (run < text_.size()) {
                const auto c = static_cast<unsigned char>(text_[run]);
                if (c == '"' || c == '\\' || c < 0x20 || c >= 0x80) break;
                ++run;
            }
            out.append(text_.substr(pos_, run - pos_));
            pos_ = run;
            if (pos_ >= text_.size()) return syntax(at, "unterminated string");
            const auto c = static_cast<unsigned char>(text_[pos_]);
            if (c == '"') break;
            if (c == '\\') {
                if (!escape(out)) return false;
            } else if (c < 0x20) {
                return syntax(pos_, "a control character in a string must be escaped");
            } else if (!utf8(out)) {
                return false;
            }
        }
        ++pos_;
        JsonNode& node = doc_.nodes_[add(type)];
        // The casts lose nothing: decoded text is no longer than its input, and parse_json_doc()
        // refuses input above UINT32_MAX bytes.
        node.text = static_cast<std::uint32_t>(start);
        node.size = static_cast<std::uint32_t>(out.size() - start);
        return true;
    }

    bool digits() {
        const std::size_t first = pos_;
        while (pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9') ++pos_;
        return pos_ > first;
    }

    // Most numbers in our files are short decimals ("-1327.8"): up to 15 significant digits and
    // a small power of ten are exact in a double, so one multiplication or division rounds
    // correctly, as a full conversion would. Anything else goes the long way.
    static std::optional<double> exact_decimal(const char* first, const char* last) {
        static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                             1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                             1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
        const bool negative = *first == '-';
        if (negative) ++first;
        std::uint64_t mantissa = 0;
        int digits = 0;
        int exponent = 0;
        const char* p = first;
        // A long number can wrap the mantissa, which unsigned arithmetic allows; the digit count
        // then discards the result below.
        for (; p != last && *p >= '0' && *p <= '9'; ++p, ++digits) {
            mantissa = mantissa * 10 + static_cast<std::uint64_t>(*p - '0');
        }
        if (p != last && *p == '.') {
            for (++p; p != last && *p >= '0' && *p <= '9'; ++p, ++digits, --exponent) {
                mantissa = mantissa * 10 + static_cast<std::uint64_t>(*p - '0');
            }
        }
        // An exponent such as e5 leaves p short of last and goes the long way. Leading zeros count
        // as digits, so 0.001 has four.
        if (p != last || digits > 15 || exponent < -22) return std::nullopt;
        // For -1327.8 the mantissa is 13278 and the exponent -1, so this is 13278 / 10 = 1327.8,
        // negated on return.
        const double value = static_cast<double>(mantissa) / kPowers[-exponent];
        return negative ? -value : value;
    }

    bool number() {
        const std::size_t at = pos_;
        if (text_[pos_] == '-') ++pos_;
        if (pos_ >= text_.size() || text_[pos_] < '0' || text_[pos_] > '9') {
            return unexpected(at, "a value");
        }
        // A leading zero stands alone: in 012 the number ends after the 0, and the caller rejects
        // the 1.
        if (text_[pos_] == '0') {
            ++pos_;
        } else {
            digits();
        }
        bool whole = true;
        if (pos_ < text_.size() && text_[pos_] == '.') {
            ++pos_;
            if (!digits()) return syntax(at, "a number needs digits after '.'");
            whole = false;
        }
        if (pos_ < text_.size() && (text_[pos_] == 'e' || text_[pos_] == 'E')) {
            ++pos_;
            if (pos_ < text_.size() && (text_[pos_] == '+' || text_[pos_] == '-')) ++pos_;
            if (!digits()) return syntax(at, "a number needs digits in its exponent");
            whole = false;
        }
        const char* first = text_.data() + at;
        const char* last = text_.data() + pos_;
        // Starts as a real and changes type only when the conversion to a 64-bit integer succeeds.
        JsonNode& node = doc_.nodes_[add(JsonType::kReal)];
        if (whole) {
            // Whole numbers beyond 64 bits are read as reals, as JSON libraries commonly do.
            if (*first == '-') {
                if (std::from_chars(first, last, node.integer).ec == std::errc()) {
                    node.type = JsonType::kInteger;
                    return true;
                }
            } else if (std::from_chars(first, last, node.natural).ec == std::errc()) {
                node.type = JsonType::kUnsigned;
                return true;
            }
        }
        if (const auto quick = exact_decimal(first, last)) {
            node.real = *quick;
            return true;
        }
        // The spelling has been checked above, so a failure here means the value is out of range.
        if (std::from_chars(first, last, node.real).ec == std::errc()) return true;
        // Out of range: tiny numbers round to zero (or a subnormal), huge ones are refused.
        const std::string copy(first, last);
        // strtod() needs the terminator that the copy provides. It returns infinity on overflow,
        // which tells 1e400 from 1e-400.
        node.real = std::strtod(copy.c_str(), nullptr);
        if (std::isfinite(node.real)) return true;
        error =
            "number overflow parsing '" + clip_text(copy) + "' at " + line_and_column(text_, at);
        return false;
    }

    // Only a view, so the caller's text must outlive the reader. The document copies what it keeps
    // and does not need the text afterwards.
    std::string_view text_;
    int max_depth_;
    JsonDoc& doc_;
    std::size_t pos_ = 0;
    std::vector<Key> keys_;    // of the objects open now, outermost first
    std::vector<Key> sorted_;  // scratch for a big object's keys
};

JsonParse<JsonDoc> parse_json_doc(std::string_view text, int max_depth) {
    // Nodes and string offsets count in 32 bits.
    if (text.size() > UINT32_MAX) return {std::nullopt, "the text is larger than 4 GiB"};
    JsonDoc doc;
    JsonDocReader reader(text, max_depth, doc);
    if (!reader.read()) return {std::nullopt, reader.error};
    // Nodes hold offsets into the string buffer and not pointers, so they stay right when the
    // document is moved.
    return {std::move(doc), {}};
}

}  // namespace engine
