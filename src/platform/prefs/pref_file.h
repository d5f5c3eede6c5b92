#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

// The text of prefs.json: what a store reads from it and writes to it.
namespace engine::pref_file {

using Values = std::map<std::string, float, std::less<>>;

// Parses the file text into `out`; returns an empty string on success, else why the text was
// refused (and `out` is left alone).
std::string parse(const std::string& text, Values& out);

// Writes the file text for `values` into `text`; returns an empty string on success, else why
// there is no text a reader would accept.
std::string encode(const Values& values, std::string& text);

// Keys end up as JSON strings, which must be UTF-8.
bool is_valid_utf8(std::string_view key);

}  // namespace engine::pref_file
