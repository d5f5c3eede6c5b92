#pragma once

#include <nlohmann/json_fwd.hpp>
#include <string_view>

namespace engine {

// One value of a JSON document someone else owns, for code that writes values without seeing
// the JSON library: the field codecs, which every component header includes. Each setter
// replaces the value; `append` and `member` make it an array or object first if it is not one.
class JsonOut {
public:
    explicit JsonOut(nlohmann::json& value) : value_(&value) {}

    void set_null();
    void set_bool(bool b);
    void set_float(float f);
    void set_int(int i);
    void set_string(std::string_view s);
    void set_empty_array();
    void set_empty_object();

    // A new null element at the end of the array.
    JsonOut append();
    // The member named `key`, null when new.
    JsonOut member(std::string_view key);

private:
    nlohmann::json* value_;
};

}  // namespace engine
