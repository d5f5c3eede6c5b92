/*
 * Copies an engine JsonValue into the library's ordered_json by recursion, so a test can compare
 * the two readers' results as values of one type.
 */
#pragma once

#include <nlohmann/json.hpp>

#include "platform/core/json_doc.h"

namespace testing_support {

// A flat document's value as the JSON library holds it, to compare the two readers.
inline nlohmann::ordered_json to_library_json(const engine::JsonValue& v) {
    using nlohmann::ordered_json;
    if (v.is_null()) return nullptr;
    if (v.is_boolean()) return v.get<bool>();
    // The last number test takes what the two integer tests leave, so 3 stays an integer instead
    // of becoming 3.0.
    if (v.is_number_unsigned()) return v.get<std::uint64_t>();
    if (v.is_number_integer()) return v.get<std::int64_t>();
    if (v.is_number()) return v.get<double>();
    if (v.is_string()) return std::string(v.string());
    if (v.is_array()) {
        ordered_json out = ordered_json::array();
        for (const engine::JsonValue item : v.elements()) out.push_back(to_library_json(item));
        return out;
    }
    // What is left is read as an object; ordered_json keeps the keys in insertion order.
    ordered_json out = ordered_json::object();
    for (const auto& [key, item] : v.members()) out[std::string(key)] = to_library_json(item);
    return out;
}

}  // namespace testing_support
