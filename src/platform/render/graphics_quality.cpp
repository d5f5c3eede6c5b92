#include "platform/render/graphics_quality.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "platform/core/ascii_case.h"
#include "platform/prefs/pref_store.h"
#include "platform/render/gl_api.h"

namespace engine {
namespace {

bool mentions_any(const std::string& text, std::initializer_list<std::string_view> words) {
    return std::any_of(words.begin(), words.end(),
                       [&](std::string_view w) { return text.find(w) != std::string::npos; });
}

}  // namespace

QualityParams quality_params(GraphicsQuality quality) {
    switch (quality) {
        case GraphicsQuality::low:
            return {};
        case GraphicsQuality::medium:
            return {1024, 1, 50.0f, 2};
        case GraphicsQuality::high:
            return {2048, 2, 70.0f, 4};
    }
    return {};
}

const char* quality_name(GraphicsQuality quality) {
    switch (quality) {
        case GraphicsQuality::low:
            return "low";
        case GraphicsQuality::medium:
            return "medium";
        case GraphicsQuality::high:
            return "high";
    }
    return "low";
}

std::optional<GraphicsQuality> parse_quality(std::string_view name) {
    for (const GraphicsQuality q :
         {GraphicsQuality::low, GraphicsQuality::medium, GraphicsQuality::high}) {
        if (name == quality_name(q)) return q;
    }
    return std::nullopt;
}

GraphicsQuality choose_quality(const DeviceDescription& device) {
    // Browsers wrap the real GPU's name in the renderer string (ANGLE (...)),
    // so one look at both strings covers desktop and web.
    const std::string gpu = ascii_lower(device.vendor + " " + device.renderer);
    if (mentions_any(gpu, {"llvmpipe", "softpipe", "swiftshader", "swrast", "lavapipe", "software",
                           "basic render"})) {
        return GraphicsQuality::low;
    }
    // A browser that names no GPU may be drawing in software (headless ones
    // do) or on a weak phone: the cheapest level until the player asks for more.
    if (gpu.find("webkit webgl") != std::string::npos) return GraphicsQuality::low;
    // Too small a texture limit marks a device that predates any shadow budget.
    if (device.max_texture_size < 4096) return GraphicsQuality::low;
    const bool phone_gpu = mentions_any(gpu, {"mali", "adreno", "powervr", "videocore", "tegra"});
    if (phone_gpu) {
        // A tablet's many pixels already take what a phone GPU has.
        return device.screen_pixels > 3'000'000 ? GraphicsQuality::low : GraphicsQuality::medium;
    }
    const bool desktop_gpu = mentions_any(gpu, {"nvidia", "geforce", "quadro", "radeon", "amd"});
    if (desktop_gpu && device.max_texture_size >= 16384) return GraphicsQuality::high;
    return GraphicsQuality::medium;
}

DeviceDescription describe_current_device(long screen_pixels) {
    const auto text = [](GLenum name) {
        const auto* s = reinterpret_cast<const char*>(glGetString(name));
        return std::string(s ? s : "");
    };
    DeviceDescription device;
    device.vendor = text(GL_VENDOR);
    device.renderer = text(GL_RENDERER);
#ifdef __EMSCRIPTEN__
    // Browsers say "WebKit WebGL"; the real GPU, where they tell it, is under
    // the debug renderer info's names.
    constexpr GLenum kUnmaskedVendor = 0x9245;
    constexpr GLenum kUnmaskedRenderer = 0x9246;
    if (const std::string real = text(kUnmaskedRenderer); !real.empty()) {
        device.vendor = text(kUnmaskedVendor);
        device.renderer = real;
    }
#endif
    device.version = text(GL_VERSION);
    GLint size = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &size);
    device.max_texture_size = size;
    device.screen_pixels = screen_pixels;
    return device;
}

std::optional<GraphicsQuality> stored_quality(const PrefStore& prefs) {
    if (!prefs.has_key(kGraphicsQualityKey)) return std::nullopt;
    const float value = prefs.get_float(kGraphicsQualityKey);
    if (!std::isfinite(value) || value < 0.5f) return GraphicsQuality::low;
    return value < 1.5f ? GraphicsQuality::medium : GraphicsQuality::high;
}

}  // namespace engine
