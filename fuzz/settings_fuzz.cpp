// The settings reader: any text gives settings inside their limits.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_support.h"
#include "platform/settings/settings.h"

// Hands the raw bytes to the parser as text and requires the window size and frame step it returns
// to lie in inclusive ranges: a width of 160 passes, 159 does not.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = (fuzzing::silence_log(), true);
    (void)quiet;
    const engine::Settings settings = engine::Settings::parse(
        std::string_view(reinterpret_cast<const char*>(data), size), "input");
    fuzzing::require(settings.window_width >= 160 && settings.window_width <= 16384);
    fuzzing::require(settings.window_height >= 120 && settings.window_height <= 16384);
    // A NaN delta fails both comparisons, so it is refused as well.
    fuzzing::require(settings.max_frame_delta >= 0.001f && settings.max_frame_delta <= 1.0f);
    return 0;
}
