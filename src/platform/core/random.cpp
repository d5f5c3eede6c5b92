#include "platform/core/random.h"

namespace engine {

// Draws are computed from the raw generator output rather than through the
// standard distributions, whose results differ between library versions.
int Random::range(int min, int max) {
    if (max <= min) return min;
    const std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(max) - min);
    // Rejection sampling keeps every value equally likely.
    const std::uint64_t limit = UINT64_MAX - UINT64_MAX % span;
    std::uint64_t draw;
    do {
        draw = engine_();
    } while (draw >= limit);
    return static_cast<int>(min + static_cast<std::int64_t>(draw % span));
}

float Random::range(float min, float max) {
    // 24 bits: every step of the mantissa, with both ends reachable.
    constexpr std::uint64_t steps = (1u << 24) - 1;
    const double unit = static_cast<double>(engine_() >> 40) / static_cast<double>(steps);
    return static_cast<float>(min + (static_cast<double>(max) - min) * unit);
}

}  // namespace engine
