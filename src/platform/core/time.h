#pragma once

#include <cstdint>

namespace engine {

// The frame's clock. Game time is the sum of scaled deltas, so a time scale
// of 0 freezes timers, routines and fixed steps alike.
struct Time {
    static constexpr float kFixedDeltaTime = 0.02f;  // [Units: s]

    float delta_time = 0.0f;           // scaled; 0 while time_scale is 0 or held
    float unscaled_delta_time = 0.0f;  // as handed to the frame
    float time_scale = 1.0f;           // [Limit: >= 0] the game's own (its pause)
    // Something over the whole screen (a shown ad) holds the game: no game
    // time passes and it is silent, whatever time_scale says, and time_scale
    // is left as the game set it for when the hold ends.
    bool held = false;
    double time = 0.0;  // game seconds since the world started
    double unscaled_time = 0.0;
    std::uint64_t frame_count = 0;

    // The scale this frame's delta is taken with.
    float scale() const { return held ? 0.0f : time_scale; }
};

}  // namespace engine
