#pragma once

#include <cstddef>
#include <deque>

typedef struct __GLsync* GLsync;

namespace engine {

// Keeps the CPU at most `limit` frames ahead of the GPU. A driver that does
// not block in the swap (no vsync, an offscreen surface, a software
// renderer) otherwise queues every frame's commands and their buffer copies,
// and its memory grows by gigabytes. Needs the GL context current.
class FrameFences {
public:
    explicit FrameFences(std::size_t limit = 2) : limit_(limit) {}
    ~FrameFences();
    FrameFences(const FrameFences&) = delete;
    FrameFences& operator=(const FrameFences&) = delete;

    // After a frame's swap: fences its commands, then waits for the frame
    // `limit` frames back to be done.
    void frame_submitted();

private:
    std::size_t limit_;  // [Limit: >= 1] [Units: frames]
    std::deque<GLsync> fences_;
};

}  // namespace engine
