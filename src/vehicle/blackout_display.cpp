/*
 * Runs a timed fade: start finds the image and zeroes the clock, then update waits, lowers the
 * alpha and destroys the object.
 */
#include "vehicle/blackout_display.h"

#include <algorithm>

#include "platform/core/game_object.h"
#include "platform/core/world.h"

namespace game {

void blackout_display::describe(engine::ClassBuilder<blackout_display>& c) {
    c.field("child_image", &blackout_display::child_image)
        .field("_guiTexture", &blackout_display::_guiTexture)
        .field("globaltime", &blackout_display::globaltime);
}

void blackout_display::start() {
    engine::UIImage* image = child_image ? child_image->get_component<engine::UIImage>() : nullptr;
    _guiTexture = image ? image->handle_as<engine::UIImage>() : engine::Handle<engine::UIImage>();
    globaltime = 0.0f;
}

void blackout_display::update() {
    const float dt = world().time().delta_time;
    globaltime += dt;
    if (globaltime > kHold && _guiTexture) {
        float& alpha = _guiTexture->color.a;
        // From full alpha the fade takes 1 / 0.6, about 1.67 s, so with the hold it ends near 1.77
        // s, before the object is removed.
        alpha = std::clamp(alpha - kFadeRate * dt, 0.0f, 1.0f);
    }
    if (globaltime > kLifetime) world().destroy(game_object());
}

}  // namespace game
