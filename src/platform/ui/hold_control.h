#pragma once

#include <vector>

#include "platform/core/class_registry.h"
#include "platform/core/component.h"
#include "platform/ui/button.h"

namespace engine {

// Beside an OnScreenButton: makes the `on_press` calls when a finger starts
// holding it and the `on_release` calls when it lets go, each with its own
// amount ({"target", "component", "operation", "argument"}). Checked at load
// like a Button's calls.
class HoldControl : public Component {
public:
    std::vector<ButtonCall> on_press;
    std::vector<ButtonCall> on_release;

    static void describe(ClassBuilder<HoldControl>& c);

    void update();
    bool holding() const { return holding_; }
    // Lets go as if the finger had lifted (the control is being hidden).
    void release();

private:
    void make_calls(const std::vector<ButtonCall>& calls);

    bool holding_ = false;
};

}  // namespace engine
