#pragma once

#include <SDL.h>

#include <algorithm>
#include <glm/vec2.hpp>

#include "platform/input/input.h"

namespace engine {

// Turns SDL's mouse, touch and keyboard events into the engine's input:
// fingers and the mouse become pointers; arrows and WASD drive the virtual
// axes, Space the "Jump" button.
class SdlInput {
public:
    // The window's size in screen coordinates and its drawable size in
    // pixels: touches arrive in 0..1 and the mouse in window coordinates,
    // while the game works in drawable pixels (they differ on dense screens).
    void set_sizes(int window_width, int window_height, int drawable_width, int drawable_height) {
        pixel_width_ = drawable_width;
        pixel_height_ = drawable_height;
        mouse_scale_x_ = static_cast<float>(drawable_width) / std::max(window_width, 1);
        mouse_scale_y_ = static_cast<float>(drawable_height) / std::max(window_height, 1);
    }
    void handle(const SDL_Event& event, Input& input);
    // Once a frame after the events: the keyboard's share of the axes.
    void update_axes(Input& input);

private:
    glm::vec2 mouse(int x, int y) const { return {x * mouse_scale_x_, y * mouse_scale_y_}; }
    glm::vec2 touch(float x, float y) const { return {x * pixel_width_, y * pixel_height_}; }

    int pixel_width_ = 1;
    int pixel_height_ = 1;
    float mouse_scale_x_ = 1.0f;
    float mouse_scale_y_ = 1.0f;
    float last_horizontal_ = 0.0f;
    float last_vertical_ = 0.0f;
};

}  // namespace engine
