#pragma once

#include "platform/core/class_registry.h"
#include "platform/core/component.h"

namespace engine {

// Draws the object and everything under it more transparent (`alpha` times
// their own colours' alpha) without changing what they do: a faded control
// still takes fingers.
class UIFade : public Component {
public:
    float alpha = 1.0f;  // [Limit: 0..1]

    static void describe(ClassBuilder<UIFade>& c);
};

}  // namespace engine
