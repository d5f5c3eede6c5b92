/*
 * Writes through a pointer to a value owned elsewhere; nested documents are built by setting the
 * handles that append and member return.
 */
#include "platform/core/json_out.h"

#include <nlohmann/json.hpp>
#include <string>

namespace engine {

void JsonOut::set_null() { *value_ = nullptr; }
void JsonOut::set_bool(bool b) { *value_ = b; }
void JsonOut::set_float(float f) { *value_ = f; }
void JsonOut::set_int(int i) { *value_ = i; }
void JsonOut::set_string(std::string_view s) { *value_ = std::string(s); }
void JsonOut::set_empty_array() { *value_ = nlohmann::json::array(); }
void JsonOut::set_empty_object() { *value_ = nlohmann::json::object(); }

JsonOut JsonOut::append() {
    if (!value_->is_array()) set_empty_array();
    // Growing the array can move its elements, so a handle from an earlier append must not be used
    // after this.
    value_->push_back(nullptr);
    return JsonOut(value_->back());
}

JsonOut JsonOut::member(std::string_view key) {
    if (!value_->is_object()) set_empty_object();
    return JsonOut((*value_)[std::string(key)]);
}

}  // namespace engine
