#pragma once

#include "platform/core/class_registry.h"
#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/ui/ui_components.h"

namespace game {

// The screen fade: a full-screen image that holds briefly, fades out and
// removes its object.
class blackout_display : public engine::Component {
public:
    static constexpr float kHold = 0.1f;      // [Units: s] before the fade starts
    static constexpr float kFadeRate = 0.6f;  // [Units: alpha/s]
    static constexpr float kLifetime = 2.0f;  // [Units: s]

    engine::Handle<engine::GameObject> child_image;
    engine::Handle<engine::UIImage> _guiTexture;  // the image of child_image
    float globaltime = 0.0f;                      // [Units: s of game time] since it appeared

    static void describe(engine::ClassBuilder<blackout_display>& c);

    void start();
    void update();
};

}  // namespace game
