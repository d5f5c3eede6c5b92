#pragma once

#include <SDL.h>

#include "platform/input/input.h"

namespace engine {

// Turns SDL's mouse, touch and keyboard events into the engine's input:
// fingers and the mouse become pointers; arrows and WASD drive the virtual
// axes, Space the "Jump" button.
class SdlInput {
public:
    // Window size in pixels, for touch positions that SDL gives in 0..1.
    void set_window_size(int width, int height) {
        width_ = width;
        height_ = height;
    }
    void handle(const SDL_Event& event, Input& input);
    // Once a frame after the events: the keyboard's share of the axes.
    void update_axes(Input& input);

private:
    int width_ = 1;
    int height_ = 1;
    float last_horizontal_ = 0.0f;
    float last_vertical_ = 0.0f;
};

}  // namespace engine
