#pragma once

#include "platform/core/class_registry.h"
#include "platform/core/component.h"
#include "platform/core/handle.h"

namespace game {

// The camera hand-over, on the main camera beside CamManager: points the view
// switcher at the player's car at the start and at the showroom while the
// garage screen is open. Leaving the garage points it back at the car.
class CarChange : public engine::Component {
public:
    engine::Handle<engine::GameObject> car01;       // carries the vehicle controller
    engine::Handle<engine::GameObject> cargarage;   // framed while the garage is open
    engine::Handle<engine::GameObject> menugarage;  // carries the garage screen
    float size = 6.0f;                              // orbit distance given to CamManager

    static void describe(engine::ClassBuilder<CarChange>& c);

    void start();
    void update();
};

}  // namespace game
