#pragma once

#include <glm/vec2.hpp>
#include <vector>

#include "platform/core/world.h"
#include "platform/ui/rect.h"

namespace engine {

// One laid-out object of a canvas.
struct UiElement {
    GameObject* object = nullptr;
    Rect rect;              // [Units: screen px] local scales included
    glm::vec2 scale{1.0f};  // screen px per canvas unit of its content (text, radii), per axis
    int parent = -1;        // index of the enclosing element; -1 for a canvas
};

// The active objects of every enabled Canvas on a `screen` of that size, in
// hierarchy order (the order they draw in, later on top), each with its rect.
// A Canvas's rect is the screen; an object of a canvas without a UIRect fills
// its parent's rect; an enabled Canvas under another canvas starts a new
// screen-sized tree, a disabled one hides its tree. Changes no object and needs no GL, so it runs
// headless. Visits the canvases' trees only, so its cost does not grow with the rest of the world.
std::vector<UiElement> layout_ui(World& world, ScreenSize screen);
// The same into `out`, replacing what it held and keeping its storage.
void layout_ui(World& world, ScreenSize screen, std::vector<UiElement>& out);

// The layout on the world's own screen.
inline std::vector<UiElement> layout_ui(World& world) { return layout_ui(world, world.screen()); }

}  // namespace engine
