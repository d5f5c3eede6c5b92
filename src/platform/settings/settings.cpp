#include "platform/settings/settings.h"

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
    return [key, &slot, min, max](const json& value) {
        const bool typed = std::is_integral_v<T> ? is_json_int(value) : value.is_number();
        if (typed && value.get<T>() >= min && value.get<T>() <= max) {
            slot = value.get<T>();
            return;
        }
        log::write("Settings: bad value for \"" + key + "\": " + describe_json(value) + "; using " +
                   json(slot).dump());
    };
}

}  // namespace

Settings Settings::load(const std::filesystem::path& file) {
    const FileRead read = read_file(file, kMaxSettingsBytes);
    if (read.status != FileRead::Status::kOk) {
        log::write("Settings: cannot read " + file.string() + " (" + read.error +
                   "); using the defaults");
        return {};
    }
    return parse(read.text, file.string());
}

Settings Settings::parse(std::string_view text, const std::string& file_label) {
    Settings settings;
    JsonParse<json> parsed = parse_json<json>(text);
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
    };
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
