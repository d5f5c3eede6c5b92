#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

// Deployment and device settings, read from one JSON file. Every key has a
// built-in default; a missing file gives the defaults, and a bad value is
// reported with its key while its default stays.
struct Settings {
    int window_width = 1280;              // [Limit: 160..16384] [Units: px]
    int window_height = 720;              // [Limit: 120..16384] [Units: px]
    float max_frame_delta = 1.0f / 3.0f;  // [Limit: 0.001..1] [Units: s] windowed frames only

    static Settings load(const std::filesystem::path& file);
    // The same from the file's text; `file_label` names it in messages.
    static Settings parse(std::string_view text, const std::string& file_label);
};

}  // namespace engine
