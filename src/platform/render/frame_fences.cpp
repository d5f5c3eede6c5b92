#include "platform/render/frame_fences.h"

#include "platform/render/gl_api.h"

namespace engine {
namespace {

// Long enough for the slowest software frame; a fence that never signals
// (a lost context) must not hang the game.
constexpr GLuint64 kWaitNanoseconds = 2'000'000'000;

}  // namespace

FrameFences::~FrameFences() {
    for (GLsync fence : fences_) {
        if (fence) glDeleteSync(fence);
    }
}

void FrameFences::frame_submitted() {
    fences_[next_] = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    next_ = (next_ + 1) % fences_.size();
    // The slot after the newest holds the fence of kFramesInFlight frames back.
    if (GLsync oldest = fences_[next_]) {
        glClientWaitSync(oldest, GL_SYNC_FLUSH_COMMANDS_BIT, kWaitNanoseconds);
        glDeleteSync(oldest);
        fences_[next_] = nullptr;
    }
}

}  // namespace engine
