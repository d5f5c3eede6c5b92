#pragma once

#include <glm/glm.hpp>

#include "platform/core/class_registry.h"
#include "platform/core/component.h"

namespace game {

// What a garage upgrade control does when a purchase goes through: its image
// flashes and swells for a moment, and the audio source on its object plays
// (the purchase chime). The garage plays it; it knows nothing of prices.
class buy_effect : public engine::Component {
public:
    float duration = 0.45f;                           // [Units: s of game time] [Limit: > 0]
    float pop_scale = 1.12f;                          // size at the height of the swell
    glm::vec4 flash_color{0.98f, 0.8f, 0.15f, 1.0f};  // image colour as the flash starts
    float time_left = 0.0f;                           // [Units: s] 0 while at rest

    static void describe(engine::ClassBuilder<buy_effect>& c);

    void play();
    void update();

private:
    void show(float progress);

    // The look at rest, taken when a flash starts from rest.
    glm::vec4 rest_color_{1.0f};
    glm::vec3 rest_scale_{1.0f};
};

}  // namespace game
