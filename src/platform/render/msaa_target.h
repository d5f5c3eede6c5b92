#pragma once

namespace engine {

// A multisampled colour and depth target the scene draws into, resolved into
// the window's framebuffer at the end. Kept apart from the window so a
// change of quality applies on the next frame, and so LOW draws straight
// into the window as it always has.
class MsaaTarget {
public:
    MsaaTarget() = default;
    ~MsaaTarget() { release(); }
    MsaaTarget(const MsaaTarget&) = delete;
    MsaaTarget& operator=(const MsaaTarget&) = delete;

    // Binds a `samples` x target of `width` x `height`, made or remade as
    // needed, with no more samples than the device has. False when the
    // device refuses it (logged once per sample count): the frame then
    // draws into the window.
    bool bind(int width, int height, int samples);
    // Copies the drawn frame into the window's framebuffer and binds that;
    // false (logged, never tried again) when the device refuses the copy.
    bool resolve();
    int samples() const { return samples_; }

private:
    void release();

    unsigned int framebuffer_ = 0;
    unsigned int color_ = 0;
    unsigned int depth_ = 0;
    int width_ = 0;
    int height_ = 0;
    int samples_ = 0;
    int most_samples_ = -1;    // the device's limit, once asked
    int refused_samples_ = 0;  // the fewest samples refused; 0 none
    bool resolve_refused_ = false;
    bool copied_ = false;  // this target has been resolved once, and that worked
};

}  // namespace engine
