/*
 * Draws a frame into multisampled renderbuffers and copies the result to the window's framebuffer
 * 0. bind() comes before the scene's drawing and resolve() after it, both with the GL context
 * current. What the device refuses is remembered apart from the GL objects, so a target can be
 * freed and remade without asking for the same thing again.
 */
#include "platform/render/msaa_target.h"

#include <algorithm>
#include <string>

#include "platform/core/log.h"
#include "platform/render/gl_api.h"

namespace engine {

// Zeroed names and sizes keep the next bind() from matching a target that is gone. The refusals
// and the device's limit stay, since they hold for the device and not for one target.
void MsaaTarget::release() {
    if (framebuffer_) glDeleteFramebuffers(1, &framebuffer_);
    if (color_) glDeleteRenderbuffers(1, &color_);
    if (depth_) glDeleteRenderbuffers(1, &depth_);
    framebuffer_ = color_ = depth_ = 0;
    width_ = height_ = samples_ = 0;
    copied_ = false;
}

bool MsaaTarget::bind(int width, int height, int samples) {
    if (resolve_refused_) return false;
    if (most_samples_ < 0) {
        GLint most = 0;
        glGetIntegerv(GL_MAX_SAMPLES, &most);
        most_samples_ = most;
    }
    samples = std::min(samples, most_samples_);
    // With 8 samples refused the next try is 4, then 2, then 1, which the check below turns down;
    // that ends bind()'s calls to itself.
    if (refused_samples_ > 0) samples = std::min(samples, refused_samples_ / 2);
    if (samples < 2) return false;
    // Compared after the limits above, so asking for 8 where 4 is the most still finds the 4x
    // target and does not remake it each frame.
    if (framebuffer_ && width == width_ && height == height_ && samples == samples_) {
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
        return true;
    }
    release();
    glGenRenderbuffers(1, &color_);
    glBindRenderbuffer(GL_RENDERBUFFER, color_);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, width, height);
    glGenRenderbuffers(1, &depth_);
    glBindRenderbuffer(GL_RENDERBUFFER, depth_);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glGenFramebuffers(1, &framebuffer_);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        log::write("renderer: " + std::to_string(samples) +
                   "x multisampling is refused; trying fewer samples");
        release();
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        refused_samples_ = samples;
        return bind(width, height, samples);
    }
    width_ = width;
    height_ = height;
    samples_ = samples;
    return true;
}

bool MsaaTarget::resolve() {
    // Asking for errors waits on the device (in a browser above all), so only
    // a new target's first copy is checked.
    const bool check = !copied_;
    while (check && glGetError() != GL_NO_ERROR) {
        // Earlier calls' errors are not the copy's.
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // The two rectangles are equal because a multisampled source is resolved here, not scaled.
    glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT,
                      GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // Set before the error is known; on failure release() clears it again.
    copied_ = true;
    if (const GLenum error = check ? glGetError() : GL_NO_ERROR; error != GL_NO_ERROR) {
        // A window whose format differs from the target's (a browser canvas
        // without alpha) cannot take a multisampled copy.
        log::write("renderer: the multisampled frame cannot be copied to the window (GL error " +
                   std::to_string(error) + "); drawing without multisampling");
        release();
        resolve_refused_ = true;
        return false;
    }
    return true;
}

}  // namespace engine
