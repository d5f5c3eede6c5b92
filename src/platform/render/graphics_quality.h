#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace engine {

class PrefStore;

// How much the renderer spends on a frame. LOW draws as the plainest device
// can; MEDIUM and HIGH add sun shadows and multisampling.
enum class GraphicsQuality { low = 0, medium = 1, high = 2 };

// The saved-progress key of the player's choice (0, 1, 2); absent until the
// first windowed start picks one from the device.
inline constexpr std::string_view kGraphicsQualityKey = "setting_graphics_quality";

// What a level costs.
struct QualityParams {
    int shadow_map_size = 0;       // [Units: texels] 0: no shadows
    int pcf_radius = 0;            // taps: (2 r + 1)^2 bilinear comparisons
    float shadow_distance = 0.0f;  // [Units: m] from the camera, where shadows end
    int msaa_samples = 0;          // 0: drawn straight into the window
};
QualityParams quality_params(GraphicsQuality quality);

const char* quality_name(GraphicsQuality quality);
// "low", "medium" or "high"; nothing for anything else.
std::optional<GraphicsQuality> parse_quality(std::string_view name);

// What the GL context says about the device, and the screen it fills.
struct DeviceDescription {
    std::string vendor;
    std::string renderer;
    std::string version;
    int max_texture_size = 0;  // [Units: texels]
    long screen_pixels = 0;    // width times height of the drawable
};

// The level a device gets at first start: software rasterisers and small
// devices LOW, desktop-class GPUs HIGH, the rest MEDIUM.
GraphicsQuality choose_quality(const DeviceDescription& device);

// The current context's description (needs a current GL context).
DeviceDescription describe_current_device(long screen_pixels);

// The stored level, or nothing when the key is absent; a stored value out of
// range is read as the nearest level.
std::optional<GraphicsQuality> stored_quality(const PrefStore& prefs);

}  // namespace engine
