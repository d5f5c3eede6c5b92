#pragma once

#include <cstdint>

namespace engine {

// The frame's clock. Game time is the sum of scaled deltas, so a time scale
// of 0 freezes timers, routines and fixed steps alike.
struct Time {
    static constexpr float kFixedDeltaTime = 0.02f;  // [Units: s]

    float delta_time = 0.0f;           // scaled; 0 while time_scale is 0
    float unscaled_delta_time = 0.0f;  // as handed to the frame
    float time_scale = 1.0f;           // [Limit: >= 0]
    double time = 0.0;                 // game seconds since the world started
    double unscaled_time = 0.0;
    std::uint64_t frame_count = 0;
};

}  // namespace engine
