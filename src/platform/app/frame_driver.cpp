/*
 * Runs one frame at a time for a FrameClient, with or without a window. Input is gathered first,
 * then the delta is taken and fed to the client, so the game's frame sees both. With a window,
 * that frame runs between the UI's begin and end, and a failed feed stops before either.
 */
#include "platform/app/frame_driver.h"

#include <algorithm>

#include "platform/app/window_frame.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/input/sdl_gamepad.h"

namespace engine {

FrameDriver::FrameDriver(FrameClient& client, FrameTiming timing)
    : client_(client), timing_(timing) {}

void FrameDriver::show_in(WindowFrame& window, std::vector<Screenshot> screenshots) {
    window_ = &window;
    screenshots_ = std::move(screenshots);
}

// last_ moves on at each call, so time cut by the cap is dropped, not carried over: with the
// default cap a 0.5 s stall yields 0.1 s.
float FrameDriver::next_delta() {
    const auto now = std::chrono::steady_clock::now();
    const float measured = std::chrono::duration<float>(now - last_).count();
    last_ = now;
    return timing_.fixed ? timing_.fixed_delta : std::min(measured, timing_.max_delta);
}

bool FrameDriver::frame() {
    // First, so the window's event loop leaves the pad's events to it.
    if (gamepads_) gamepads_->poll(client_.world().service<Gamepad>());
    if (window_) {
        window_->read_input(client_.world(), client_.input());
    } else {
        // read_input() does this itself in the other branch.
        client_.input().begin_frame();
    }
    const float dt = next_delta();
    if (!client_.feed(dt)) return false;
    if (!window_) {
        client_.run_frame(dt);
        if (gamepads_) gamepads_->play(client_.world().service<Gamepad>());
        return true;
    }
    window_->begin_ui();
    client_.run_frame(dt);
    window_->end_ui();
    if (gamepads_) gamepads_->play(client_.world().service<Gamepad>());
    // Comes before the swap, which leaves the back buffer's contents undefined.
    take_due_screenshots();
    window_->present();
    client_.world().after_present();
    return true;
}

// A saved shot is erased, so it is taken once.
void FrameDriver::take_due_screenshots() {
    World& world = client_.world();
    std::erase_if(screenshots_, [&](const Screenshot& shot) {
        // The run's clock, as the input script's: a paused game still gets
        // its screenshot.
        if (world.time().unscaled_time + 1e-9 < shot.seconds) return false;
        window_->save_screenshot(shot.file, world.screen());
        return true;
    });
}

}  // namespace engine
