#pragma once

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <memory>

#include "platform/audio/audio_clip.h"
#include "platform/core/class_registry.h"
#include "platform/core/component.h"
#include "platform/core/handle.h"

namespace game {

// On the player's car: a control that puts the car back at a fixed point of
// the map, then hides itself for a cooldown. The car is put there only
// while no traffic car stands in its way; otherwise the press moves nothing
// and the control stays, as a tow truck waits for the road to clear.
class evacuation : public engine::Component {
public:
    static constexpr glm::vec3 kEvacuationPoint{-20.3f, 1.5f, -1327.8f};
    static constexpr glm::vec3 kEvacuationEuler{0.0f, 90.0f, 0.0f};  // [Units: degrees]
    static constexpr float kCooldown = 120.0f;   // [Units: s] per accepted press
    static constexpr float kAvailableAt = 1.0f;  // [Units: s] usable at or below this
    static constexpr float kRoom = 0.5f;         // [Units: m] kept free round the car put down
    static constexpr glm::vec2 kCarHalfSize{0.9f, 2.1f};  // [Units: m] without a box collider

    engine::Handle<engine::GameObject> button_evacuator;
    float reloadtime = 0.0f;  // [Units: s of game time] cooldown left
    std::shared_ptr<engine::AudioClip> click;

    static void describe(engine::ClassBuilder<evacuation>& c);

    void update();
    void button_evac();

private:
    // No traffic car within kRoom of the car's footprint at the point.
    bool point_clear() const;
};

}  // namespace game
