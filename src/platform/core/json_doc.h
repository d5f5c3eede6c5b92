#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/core/json_text.h"

// A parsed JSON document stored flat: every value is one node of one array and every string
// sits in one buffer, so reading a scene of thousands of objects allocates a few times rather
// than once per value, and walking it touches memory in file order.
namespace engine {

enum class JsonType : std::uint8_t {
    kNull,
    kBoolean,
    kInteger,   // a whole number below zero
    kUnsigned,  // a whole number from zero up
    kReal,      // any other number, or a whole one beyond 64 bits
    kString,
    kArray,
    kObject,
};

struct JsonNode {
    JsonType type = JsonType::kNull;
    bool flag = false;       // a boolean's value
    std::uint32_t size = 0;  // an array's elements, an object's members, a string's bytes
    union {
        double real;
        std::int64_t integer;
        std::uint64_t natural;
        std::uint32_t text;  // where a string starts in the document's text buffer
        std::uint32_t span;  // an array's or object's nodes, itself included
    };
    JsonNode() : natural(0) {}
    // Nodes this value takes: the step to the value after it.
    std::uint32_t extent() const {
        return type == JsonType::kArray || type == JsonType::kObject ? span : 1;
    }
};

// A read-only view of one value; as valid as the document it came from. An object's members
// are a key (a string node) followed by its value.
class JsonElementIterator;
class JsonMemberIterator;
template <class Iterator>
struct JsonRange {
    Iterator first, last;
    Iterator begin() const { return first; }
    Iterator end() const { return last; }
};

class JsonValue {
public:
    bool is_null() const { return node_->type == JsonType::kNull; }
    bool is_boolean() const { return node_->type == JsonType::kBoolean; }
    bool is_number() const {
        return node_->type == JsonType::kInteger || node_->type == JsonType::kUnsigned ||
               node_->type == JsonType::kReal;
    }
    bool is_number_integer() const {
        return node_->type == JsonType::kInteger || node_->type == JsonType::kUnsigned;
    }
    bool is_number_unsigned() const { return node_->type == JsonType::kUnsigned; }
    bool is_string() const { return node_->type == JsonType::kString; }
    bool is_array() const { return node_->type == JsonType::kArray; }
    bool is_object() const { return node_->type == JsonType::kObject; }
    // A whole number that fits an int without wrapping.
    bool is_int() const;
    // A number that fits a float: read as one, anything beyond would become infinity.
    bool is_float() const;
    const char* type_name() const;

    // Elements of an array, members of an object; 0 for anything else.
    std::size_t size() const { return is_array() || is_object() ? node_->size : 0; }
    // The i-th element of an array (i below size()).
    JsonValue operator[](std::size_t i) const;
    // An object's member by key (keys are unique: duplicates are refused when parsing).
    std::optional<JsonValue> find(std::string_view key) const;
    // The same, reading a missing member (or a non-object) as null.
    JsonValue find_or_null(std::string_view key) const;
    bool contains(std::string_view key) const { return find(key).has_value(); }

    std::string_view string() const { return {text_ + node_->text, node_->size}; }
    // Numbers convert as a C++ cast would; only call for a value of the matching kind.
    template <class T>
    T get() const {
        if constexpr (std::is_same_v<T, bool>) {
            return node_->flag;
        } else if constexpr (std::is_same_v<T, std::string>) {
            return std::string(string());
        } else {
            static_assert(std::is_arithmetic_v<T>);
            switch (node_->type) {
                case JsonType::kInteger:
                    return static_cast<T>(node_->integer);
                case JsonType::kUnsigned:
                    return static_cast<T>(node_->natural);
                default:
                    return static_cast<T>(node_->real);
            }
        }
    }

    // An array's elements (nothing for anything else).
    JsonRange<JsonElementIterator> elements() const;
    // An object's members in file order (nothing for anything else).
    JsonRange<JsonMemberIterator> members() const;

    JsonValue(const JsonNode* node, const char* text) : node_(node), text_(text) {}

private:
    const JsonNode* node_;
    const char* text_;
};

struct JsonMember {
    std::string_view key;
    JsonValue value;
};

class JsonElementIterator {
public:
    JsonElementIterator(const JsonNode* node, const char* text) : node_(node), text_(text) {}
    JsonValue operator*() const { return {node_, text_}; }
    JsonElementIterator& operator++() {
        node_ += node_->extent();
        return *this;
    }
    bool operator!=(const JsonElementIterator& other) const { return node_ != other.node_; }

private:
    const JsonNode* node_;
    const char* text_;
};

class JsonMemberIterator {
public:
    JsonMemberIterator(const JsonNode* key, const char* text) : key_(key), text_(text) {}
    JsonMember operator*() const {
        return {{text_ + key_->text, key_->size}, JsonValue(key_ + 1, text_)};
    }
    JsonMemberIterator& operator++() {
        key_ += 1 + key_[1].extent();
        return *this;
    }
    bool operator!=(const JsonMemberIterator& other) const { return key_ != other.key_; }

private:
    const JsonNode* key_;
    const char* text_;
};

class JsonDoc {
public:
    JsonValue root() const { return {nodes_.data(), text_.data()}; }

private:
    friend class JsonDocReader;
    std::vector<JsonNode> nodes_;
    std::string text_;
};

// Parses untrusted text like parse_json (same limits, same wording of what is wrong and where),
// and also refuses an object naming one key twice.
JsonParse<JsonDoc> parse_json_doc(std::string_view text, int max_depth = kMaxJsonDepth);

}  // namespace engine
