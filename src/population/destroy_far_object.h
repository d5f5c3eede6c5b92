#pragma once

#include "platform/core/class_registry.h"
#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/render/mesh_renderer.h"

namespace game {

// On traffic car and pedestrian templates: every 1.5 s, removes `myRoot` when
// it is farther than `clearDistance` from the population's player reference
// and `myBody` is seen by no camera, and lowers the matching counts of
// AIContoller.manager. A test without a controller or a player reference is
// skipped (the next comes 1.5 s later); an unset `myBody` counts as unseen,
// and an unset `myRoot` as this component's own object. After a removal the
// checks stop.
class DestroyFarObject : public engine::Component {
public:
    float clearDistance = 150.0f;
    engine::Handle<engine::GameObject> myRoot;
    engine::Handle<engine::MeshRenderer> myBody;
    bool human = false;
    bool vehicle = false;

    static void describe(engine::ClassBuilder<DestroyFarObject>& c);

    void start();

    engine::Routine check_dist();
};

}  // namespace game
