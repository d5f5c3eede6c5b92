#include "platform/prefs/pref_file.h"

#include <cmath>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <utility>
#include <vector>

#include "platform/core/json_input.h"
#include "platform/prefs/pref_store.h"

namespace engine::pref_file {
namespace {

// Floats are kept as floats all the way to the text, so the file holds the shortest decimal that
// reads back to the same bits ("0.1", not "0.10000000149011612"), and a number too large for a
// float fails to parse instead of silently becoming infinity.
using Json = nlohmann::basic_json<std::map, std::vector, std::string, bool, std::int64_t,
                                  std::uint64_t, float>;

// The most a key can take in the file: every byte escaped (\u00XX), the quotes, the indent, the
// separator and the longest float with its comma and newline.
constexpr std::size_t kMaxEntryBytes = 6 * PrefStore::kMaxKeyBytes + 2 + 4 + 2 + 16 + 2;
static_assert(PrefStore::kMaxKeys * kMaxEntryBytes < PrefStore::kMaxFileBytes / 4,
              "the set calls' limits must keep any store far inside what the reader accepts");

}  // namespace

std::string parse(const std::string& text, Values& out) {
    JsonParse<Json> parsed = parse_json<Json>(text);
    if (!parsed.document) return "not valid JSON: " + parsed.error;
    const Json& doc = *parsed.document;
    if (!doc.is_object()) return "not a JSON object";

    const auto version = doc.find("version");
    if (version == doc.end()) return "no version";
    if (!version->is_number_integer() ||
        version->get<std::int64_t>() != PrefStore::kFormatVersion) {
        return "unsupported version " + describe_json(*version);
    }

    const auto values = doc.find("values");
    if (values == doc.end() || !values->is_object()) return "no \"values\" object";

    Values loaded;
    for (const auto& [key, value] : values->items()) {
        if (!value.is_number()) {
            return "value of \"" + clip_text(key) + "\" is not a number but " +
                   describe_json(value);
        }
        const float number = value.get<float>();
        if (!std::isfinite(number))
            return "value of \"" + clip_text(key) + "\" is not a finite float";
        loaded.emplace(key, number);
    }
    out = std::move(loaded);
    return {};
}

std::string encode(const Values& values, std::string& text) {
    std::string encoded;
    try {
        Json doc = Json::object();
        doc["version"] = PrefStore::kFormatVersion;
        Json& out = doc["values"] = Json::object();
        for (const auto& [key, value] : values) out[key] = value;
        encoded = doc.dump(2);
        encoded += '\n';
    } catch (const Json::exception& e) {
        return e.what();
    }
    // A store read from a file written by hand can grow past the limit once indented; writing it
    // would have the next start set the whole progress aside.
    if (encoded.size() > PrefStore::kMaxFileBytes) {
        return std::to_string(encoded.size()) + " bytes, more than the " +
               std::to_string(PrefStore::kMaxFileBytes) + " a store may hold";
    }
    text = std::move(encoded);
    return {};
}

bool is_valid_utf8(std::string_view key) {
    // The encoder is the authority on that.
    try {
        (void)Json(std::string(key)).dump();
        return true;
    } catch (const Json::exception&) {
        return false;
    }
}

}  // namespace engine::pref_file
