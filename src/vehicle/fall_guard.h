#pragma once

#include "platform/core/class_registry.h"
#include "platform/core/component.h"

namespace game {

// On the player's car: a car that has left the world anyway (through a gap,
// or tunnelled through the ground) is put back on the road at the evacuation
// point, at rest, instead of falling for ever.
class FallGuard : public engine::Component {
public:
    float floor_height = -10.0f;  // [Units: m] below this the car counts as fallen

    static void describe(engine::ClassBuilder<FallGuard>& c);

    void fixed_update();
};

}  // namespace game
