#pragma once

#include <array>
#include <cstddef>

typedef struct __GLsync* GLsync;

namespace engine {

// Keeps the CPU at most kFramesInFlight frames ahead of the GPU. A driver
// that does not block in the swap (no vsync, an offscreen surface, a
// software renderer) otherwise queues every frame's commands and their
// buffer copies, and its memory grows by gigabytes. Needs the GL context
// current.
class FrameFences {
public:
    static constexpr std::size_t kFramesInFlight = 2;  // [Limit: >= 1] [Units: frames]

    FrameFences() = default;
    ~FrameFences();
    FrameFences(const FrameFences&) = delete;
    FrameFences& operator=(const FrameFences&) = delete;

    // After a frame's swap: fences its commands, then waits for the frame
    // kFramesInFlight frames back to be done.
    void frame_submitted();

private:
    // A ring, the slot `next_` holding the oldest fence (or none): a frame
    // allocates nothing.
    std::array<GLsync, kFramesInFlight + 1> fences_{};
    std::size_t next_ = 0;
};

}  // namespace engine
