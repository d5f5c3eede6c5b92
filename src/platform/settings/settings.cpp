/*
 * Turns a JSON settings file into a Settings value that can be used whatever the file holds.
 * Loading reads the text under a size cap and hands it to parsing, which starts from a Settings
 * full of defaults and looks up each key of the document in a table of readers. Each reader holds
 * a reference to one field, checks the value's type and limits, and either overwrites the field or
 * logs and leaves it. One bad value therefore costs only its own setting, while an unreadable
 * file, a syntax error or a root that is not an object gives the defaults throughout.
 */
#include "platform/settings/settings.h"

#include <algorithm>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>

#include "platform/core/field_codec.h"
#include "platform/core/json_input.h"
#include "platform/core/log.h"
#include "platform/os/read_file.h"

namespace engine {
namespace {

using nlohmann::json;

// A settings file is a few lines; anything this big is not one.
constexpr std::size_t kMaxSettingsBytes = std::size_t{1} << 20;

// Reads an integer or float setting inside its limits; anything else keeps the default.
template <class T>
std::function<void(const json&)> ranged(const std::string& key, T& slot, T min, T max) {
    // The key is captured by value because callers pass a literal, whose temporary string is gone
    // before the reader runs. The slot is captured by reference, so the settings object must
    // outlive the reader.
    return [key, &slot, min, max](const json& value) {
        // The type test comes first because get<T>() throws on a value that is not a number. A
        // float setting also takes a JSON integer. Both limits are inclusive: a window_width of
        // 160 is stored, 159 is logged and 1280 stays.
        const bool typed = std::is_integral_v<T> ? is_json_int(value) : value.is_number();
        if (typed && value.get<T>() >= min && value.get<T>() <= max) {
            slot = value.get<T>();
            return;
        }
        log::write("Settings: bad value for \"" + key + "\": " + describe_json(value) + "; using " +
                   json(slot).dump());
    };
}

std::function<void(const json&)> flag(const std::string& key, bool& slot) {
    // Only true and false count; 1 or "true" is logged and the field stays as it was.
    return [key, &slot](const json& value) {
        if (value.is_boolean()) {
            slot = value.get<bool>();
            return;
        }
        log::write("Settings: bad value for \"" + key + "\": " + describe_json(value) + "; using " +
                   json(slot).dump());
    };
}

// Identifiers, addresses and file names: a longer text, or one holding a control character, is
// not one of them, and would only carry its junk into every line that quotes it.
constexpr std::size_t kMaxTextBytes = 2048;

// The bytes are compared as unsigned char so that UTF-8 bytes from 0x80 up pass; as a signed char
// they would be negative and fall below 0x20.
bool plain_text(const std::string& s) {
    return s.size() <= kMaxTextBytes &&
           std::none_of(s.begin(), s.end(), [](unsigned char c) { return c < 0x20 || c == 0x7f; });
}

// A string setting that `valid` accepts.
std::function<void(const json&)> text(const std::string& key, std::string& slot,
                                      std::function<bool(const std::string&)> valid) {
    return [key, &slot, valid](const json& value) {
        // The order matters: get_ref throws on a value that is not a string, and `valid` sees only
        // text that has passed the length and control character test.
        if (value.is_string() && plain_text(value.get_ref<const std::string&>()) &&
            valid(value.get<std::string>())) {
            slot = value.get<std::string>();
            return;
        }
        log::write("Settings: bad value for \"" + key + "\": " + describe_json(value) + "; using " +
                   json(slot).dump());
    };
}

bool not_empty(const std::string& s) { return !s.empty(); }
bool anything(const std::string&) { return true; }
bool https(const std::string& s) { return s.rfind("https://", 0) == 0 && s.size() > 8; }

// The list is taken whole or not at all: one bad entry keeps the previous list. A good list
// replaces the defaults instead of adding to them, and an empty array is accepted and leaves no
// hosts.
std::function<void(const json&)> hosts(const std::string& key, std::vector<std::string>& slot) {
    return [key, &slot](const json& value) {
        bool good = value.is_array();
        if (good) {
            for (const json& host : value) {
                good = good && host.is_string() && !host.get<std::string>().empty() &&
                       plain_text(host.get_ref<const std::string&>());
            }
        }
        if (good) {
            slot = value.get<std::vector<std::string>>();
            return;
        }
        log::write("Settings: bad value for \"" + key + "\": " + describe_json(value) + "; using " +
                   json(slot).dump());
    };
}

}  // namespace

std::string store_page_package(const std::string& url) {
    constexpr std::string_view path = "/store/apps/details";
    if (!https(url)) return "";
    const std::size_t slash = url.find('/', 8);
    if (slash == std::string::npos || url.compare(slash, path.size(), path) != 0) return "";
    const std::size_t query = slash + path.size();
    // The path must end exactly here: "/store/apps/details2?id=x" and "/store/apps/details/?id=x"
    // both give an empty result.
    if (query >= url.size() || url[query] != '?') return "";
    std::size_t at = query + 1;
    while (at < url.size()) {
        std::size_t end = url.find_first_of("&#", at);
        if (end == std::string::npos) end = url.size();
        // The comparison is made at the start of a parameter, so "pid=x" does not match. An empty
        // "id=" is passed over, and a later one with a value still counts.
        if (url.compare(at, 3, "id=") == 0 && end > at + 3) return url.substr(at + 3, end - at - 3);
        // A '#' ends the query, so an "id=" in the fragment is not read.
        if (end >= url.size() || url[end] == '#') break;
        at = end + 1;
    }
    return "";
}

Settings Settings::load(const std::filesystem::path& file) {
    const FileRead read = read_file(file, kMaxSettingsBytes);
    if (read.status != FileRead::Status::kOk) {
        log::write("Settings: cannot read " + file.string() + " (" + read.error +
                   "); using the defaults");
        return {};
    }
    return parse(read.text, file.string());
}

Settings Settings::parse(std::string_view file_text, const std::string& file_label) {
    Settings settings;
    JsonParse<json> parsed = parse_json<json>(file_text);
    if (!parsed.document) {
        log::write("Settings: " + file_label + " is not valid JSON (" + parsed.error +
                   "); using the defaults");
        return settings;
    }
    const json& document = *parsed.document;
    if (!document.is_object()) {
        log::write("Settings: " + file_label + " must hold a JSON object; using the defaults");
        return settings;
    }
    const std::map<std::string, std::function<void(const json&)>> readers{
        {"window_width", ranged<int>("window_width", settings.window_width, 160, 16384)},
        {"window_height", ranged<int>("window_height", settings.window_height, 120, 16384)},
        {"max_frame_delta",
         ranged<float>("max_frame_delta", settings.max_frame_delta, 0.001f, 1.0f)},
        {"status_overlay", flag("status_overlay", settings.status_overlay)},
        {"ads_first_game_id", text("ads_first_game_id", settings.ads_first_game_id, not_empty)},
        {"ads_first_placement",
         text("ads_first_placement", settings.ads_first_placement, not_empty)},
        {"ads_first_test_mode", flag("ads_first_test_mode", settings.ads_first_test_mode)},
        {"ads_second_interstitial_unit",
         text("ads_second_interstitial_unit", settings.ads_second_interstitial_unit, not_empty)},
        {"ads_second_rewarded_unit",
         text("ads_second_rewarded_unit", settings.ads_second_rewarded_unit, not_empty)},
        {"ads_fill_rate", ranged<float>("ads_fill_rate", settings.ads_fill_rate, 0.0f, 1.0f)},
        {"ads_load_seconds",
         ranged<float>("ads_load_seconds", settings.ads_load_seconds, 0.0f, 600.0f)},
        {"ads_init_seconds",
         ranged<float>("ads_init_seconds", settings.ads_init_seconds, 0.0f, 600.0f)},
        {"ads_init_fails", flag("ads_init_fails", settings.ads_init_fails)},
        {"ads_show_seconds",
         ranged<float>("ads_show_seconds", settings.ads_show_seconds, 0.1f, 600.0f)},
        {"probe_url", text("probe_url", settings.probe_url, https)},
        {"net_connect_timeout",
         ranged<float>("net_connect_timeout", settings.net_connect_timeout, 0.1f, 120.0f)},
        {"net_total_timeout",
         ranged<float>("net_total_timeout", settings.net_total_timeout, 0.1f, 600.0f)},
        {"net_ca_file", text("net_ca_file", settings.net_ca_file, anything)},
        {"network_offline_seconds",
         [&settings](const json& value) {
             // -1 (the whole run) or a length of time.
             if (value.is_number() && value.get<float>() == -1.0f) {
                 // Taken before the range check, whose lower limit of 0 would refuse it. Other
                 // negative values, such as -0.5, go on to that check and are logged.
                 settings.network_offline_seconds = -1.0f;
                 return;
             }
             ranged<float>("network_offline_seconds", settings.network_offline_seconds, 0.0f,
                           86400.0f)(value);
         }},
        {"store_page_url",
         text("store_page_url", settings.store_page_url,
              [](const std::string& url) { return !store_page_package(url).empty(); })},
        {"open_url_hosts", hosts("open_url_hosts", settings.open_url_hosts)},
    };
    // The loop follows the file's keys, not the table, so a setting the file leaves out keeps its
    // default without a message. An unknown key is logged and the rest are still read.
    for (const auto& [key, value] : document.items()) {
        const auto reader = readers.find(key);
        if (reader == readers.end()) {
            log::write("Settings: unknown key \"" + clip_text(key) + "\" in " + file_label);
            continue;
        }
        reader->second(value);
    }
    return settings;
}

}  // namespace engine
