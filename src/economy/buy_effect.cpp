/*
 * Plays a purchase flash as a countdown. play() records the rest look and fills time_left,
 * update() drains it, and both draw through show(), whose progress runs from 0 to 1.
 */
#include "economy/buy_effect.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/audio/audio_source.h"
#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/ui/ui_components.h"

namespace game {

void buy_effect::describe(engine::ClassBuilder<buy_effect>& c) {
    c.field("duration", &buy_effect::duration)
        .field("pop_scale", &buy_effect::pop_scale)
        .field("flash_color", &buy_effect::flash_color)
        .field("time_left", &buy_effect::time_left)
        .operation("play", &buy_effect::play);
}

void buy_effect::play() {
    // A purchase during a flash starts it over from the same rest look.
    if (time_left <= 0.0f) {
        if (const auto* image = get_component<engine::UIImage>()) rest_color_ = image->color;
        rest_scale_ = transform().local_scale();
    }
    // The small floor keeps the flash running for a zero duration; update() uses the same floor,
    // so it never divides by zero.
    time_left = std::max(duration, 1e-3f);
    show(0.0f);
    if (auto* source = get_component<engine::AudioSource>()) source->play();
}

void buy_effect::update() {
    if (time_left <= 0.0f) return;
    time_left = std::max(time_left - world().time().delta_time, 0.0f);
    show(1.0f - time_left / std::max(duration, 1e-3f));
}

void buy_effect::show(float progress) {
    // The flash fades out over the whole effect; the swell rises and falls back.
    const float swell = 1.0f + (pop_scale - 1.0f) * std::sin(std::numbers::pi_v<float> * progress);
    // With pop_scale 1.12, the size peaks at 1.12 times rest when progress is 0.5. The end writes
    // the stored scale itself, so no rounding from the sine is left behind.
    transform().set_local_scale(progress >= 1.0f ? rest_scale_ : rest_scale_ * swell);
    if (auto* image = get_component<engine::UIImage>()) {
        image->color = glm::mix(flash_color, rest_color_, progress);
    }
}

}  // namespace game
