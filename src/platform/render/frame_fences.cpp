#include "platform/render/frame_fences.h"

#include "platform/render/gl_api.h"

namespace engine {
namespace {

// Long enough for the slowest software frame; a fence that never signals
// (a lost context) must not hang the game.
constexpr GLuint64 kWaitNanoseconds = 2'000'000'000;

}  // namespace

FrameFences::~FrameFences() {
    for (GLsync fence : fences_) glDeleteSync(fence);
}

void FrameFences::frame_submitted() {
    if (GLsync fence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0)) fences_.push_back(fence);
    while (fences_.size() > limit_) {
        GLsync oldest = fences_.front();
        fences_.pop_front();
        glClientWaitSync(oldest, GL_SYNC_FLUSH_COMMANDS_BIT, kWaitNanoseconds);
        glDeleteSync(oldest);
    }
}

}  // namespace engine
