#pragma once

#include <chrono>
#include <filesystem>
#include <vector>

namespace engine {

class Input;
class SdlGamepad;
class World;
class WindowFrame;

// What the frame driver runs: the game's world, its input and what a run
// feeds it each frame. Platform code knows the game only through this.
class FrameClient {
public:
    virtual ~FrameClient() = default;
    virtual World& world() = 0;
    virtual Input& input() = 0;
    // The input script's events due in the frame about to run, `dt` long;
    // false (logged) when one fails, which ends the run.
    virtual bool feed(float dt) = 0;
    virtual void run_frame(float dt) = 0;
};

// How long each frame is: fixed when the run is scripted or measured, so
// two runs match; otherwise the clock's time since the last frame, capped
// so a stall does not fling the game forward.
struct FrameTiming {
    bool fixed = true;
    float fixed_delta = 1.0f / 60.0f;  // [Units: s]
    float max_delta = 0.1f;            // [Units: s] of a measured frame
};

// The frame body, written once for every runner: input, the frame's delta,
// the script's feed, the UI's frame around the game's, screenshots, the swap
// and the world's after_present phase. Without a window (headless) it is
// the delta, the feed and the game's frame.
class FrameDriver {
public:
    struct Screenshot {
        std::filesystem::path file;
        double seconds = 0.0;  // [Units: s] of the run's clock
    };

    FrameDriver(FrameClient& client, FrameTiming timing);
    // The window the frames are shown in (kept by the caller) and the
    // screenshots to take of it.
    void show_in(WindowFrame& window, std::vector<Screenshot> screenshots);
    // The gamepads (kept by the caller) read before each frame into the
    // world's Gamepad, and its vibrations played after.
    void read_gamepads(SdlGamepad& gamepads) { gamepads_ = &gamepads; }

    // One frame; false when the script failed and the run must end.
    bool frame();

private:
    float next_delta();
    void take_due_screenshots();

    FrameClient& client_;
    FrameTiming timing_;
    WindowFrame* window_ = nullptr;
    SdlGamepad* gamepads_ = nullptr;
    std::vector<Screenshot> screenshots_;
    std::chrono::steady_clock::time_point last_ = std::chrono::steady_clock::now();
};

}  // namespace engine
