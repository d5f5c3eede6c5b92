#pragma once

#include <string>
#include <string_view>

#include "platform/core/class_registry.h"
#include "platform/core/component.h"

namespace engine {

// A user-interface control. Its object is named after what it does
// ("button_back"); pressing it calls the registered operation `operation` of
// the `component` class on the `target` object.
class Button : public Component {
public:
    Handle<GameObject> target;
    std::string component;
    std::string operation;

    static void describe(ClassBuilder<Button>& c);

    // Empty on success, else why nothing was called.
    std::string press();
};

// Presses the active control named `name`; empty on success, else the reason.
std::string press_control(World& world, std::string_view name);

}  // namespace engine
