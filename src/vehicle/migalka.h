#pragma once

#include "platform/core/class_registry.h"
#include "platform/core/component.h"
#include "platform/core/handle.h"

namespace game {

// The flashing beacon: a control that switches the beacon object on and off.
class Migalka : public engine::Component {
public:
    engine::Handle<engine::GameObject> sirena;
    int migalkaChangeCount = 0;  // 1 on, 0 off; other values leave the beacon as it is

    static void describe(engine::ClassBuilder<Migalka>& c);

    void start();
    void update();
    void button_migalka();
};

}  // namespace game
