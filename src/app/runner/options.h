#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "platform/app/frame_driver.h"
#include "platform/render/graphics_quality.h"

namespace game {

// The program's command line. These options are the contract of the
// end-to-end tests and benchmarks; keep them stable.
struct Options {
    bool headless = false;
    std::optional<double> seconds;  // stop once the run's clock reaches it
    static constexpr float kMinDt = 0.001f;
    static constexpr float kMaxDt = 1.0f;
    float dt = 1.0f / 60.0f;  // fixed frame delta [Limit: kMinDt..kMaxDt] [Units: s]
    std::uint64_t seed = 1;
    int screen_width = 1280;
    int screen_height = 720;
    std::optional<std::filesystem::path> data_dir;
    std::optional<std::filesystem::path> settings_file;
    std::optional<std::filesystem::path> content_dir;  // default: the build's content folder
    int scene = 0;
    std::optional<std::filesystem::path> input_file;
    std::vector<std::pair<std::string, float>> prefs;
    std::optional<std::filesystem::path> dump_state_file;
    // Templates placed once the first scene has loaded (for tests and benchmarks).
    struct Spawn {
        std::string template_name;
        float x = 0, y = 0, z = 0;
        float yaw = 0;  // [Units: degrees]
    };
    std::vector<Spawn> spawns;
    // At the end, print the cost per frame part and per service (p50, p99).
    bool profile = false;
    // Windowed runs
    std::optional<std::pair<int, int>> window_size;  // default from the settings
    bool fullscreen = false;
    // Draw at this level whatever the saved setting says; nothing is saved.
    std::optional<engine::GraphicsQuality> quality;
    // Of the first frame drawn at or after `seconds` on the run's clock.
    using Screenshot = engine::FrameDriver::Screenshot;
    std::vector<Screenshot> screenshots;
    bool dt_given = false;  // --dt on the command line: frames of exactly that length
    bool help = false;
};

// The options, or a message saying what is wrong with the command line.
std::variant<Options, std::string> parse_options(const std::vector<std::string>& args);

extern const char* const kUsage;

}  // namespace game
