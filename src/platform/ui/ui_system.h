#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "platform/core/handle.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/ui/rect.h"
#include "platform/ui/ui_layout.h"

struct ImDrawList;

namespace engine {
class Button;
}

namespace engine {

// Runs the retained UI of a world: touches in, drawing out.
//
// Touches go to the topmost thing under the finger when it goes down (later in
// hierarchy order is on top): a control (Button, OnScreenJoystick,
// OnScreenButton) takes the finger, and an image that catches touches hands it
// to the nearest control at or above it in the hierarchy, or keeps it from
// everything underneath. Either way the pointer's `owner` is set (to the
// control, or to the image), so the world behind the UI (a camera drag) leaves
// it alone. A Button is pressed when its finger comes up over it again, like a
// phone's: a drag off it cancels. Each finger is followed on its own, so one
// thumb can steer while the other holds a pedal. Hidden (inactive in
// hierarchy) or disabled controls take nothing, and one that goes hidden under
// a finger lets it go unpressed.
class UISystem {
public:
    // Once a frame, after the frame's input reached world.input() (which must
    // be set) and before World::run_frame. Presses buttons, feeds the sticks' axes and the
    // on-screen buttons, and claims the fingers it takes.
    void process_pointers(World& world);

    // Draws the world's canvases into the background draw list of the open
    // ImGui frame, in hierarchy order; does nothing without an open frame.
    // Needs no GL: ImGui's renderer draws the lists later.
    void draw(World& world) const;
    // The same into `list`, with the fonts of the current ImGui context.
    void draw(World& world, ImDrawList& list) const;

    // A finger that went down on `control` is still on it and over it (an
    // on-screen button: anywhere); drawn with the control's pressed tint.
    bool pressed(const Component& control) const;

    // Lets every finger go without pressing anything: sticks centre, held
    // buttons release. For a focus loss or anything that drops the touches.
    void cancel_all(Input& input);

private:
    enum class Kind { Button, Joystick, HoldButton };
    struct Capture {
        int pointer = 0;
        Kind kind = Kind::Button;
        Handle<Component> control;
        const void* owner = nullptr;  // what the pointer's owner was set to
        bool over = true;             // the finger is over the control
        // Went down and up within one frame: holds its button for that frame.
        bool lifted = false;
        glm::vec2 value{0.0f}, knob{0.0f};  // a stick's output and knob
    };

    void apply_outputs(Input& input);
    static void draw_image(ImDrawList& list, const Rect& rect, const std::string& shape,
                           std::uint32_t color);

    std::vector<Capture> captures_;
    std::vector<UiElement> layout_;  // the last layout, its storage kept for the next
    std::vector<Handle<Button>> to_press_;
    // What the last pass drove, so it can let go of what nobody holds now.
    std::vector<std::string> driven_axes_;
    std::vector<std::string> held_buttons_;
    // This pass's outputs, their storage kept between frames.
    std::vector<std::pair<const std::string*, float>> axes_now_;
    std::vector<const std::string*> buttons_now_;
    std::vector<Handle<Component>> shown_held_;
    mutable std::vector<float> alphas_;  // the fade of each drawn element, its storage kept
};

// A finger at the centre of `control`'s rect would land on it now: it is
// shown and enabled, and nothing above it (a pause screen, a prompt) takes
// the touch first. For input that presses controls by name (a gamepad).
bool reachable(World& world, const Component& control);

}  // namespace engine
