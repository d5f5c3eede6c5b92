#pragma once

#include "platform/core/class_registry.h"
#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/render/mesh_renderer.h"

namespace game {

class AIContoller;

// On traffic car and pedestrian templates: every 1.5 s, removes `myRoot` when
// it is farther than `clearDistance` from the population's player reference
// and `myBody` is seen by no camera, and lowers the matching counts. Only a
// count that took the object in is lowered, that of the controller that
// counted it: the starting pedestrians and whatever else the scene or
// Spawner2 placed were never counted, and their going must neither take a
// count below 0 nor make room under a cap for more than the traffic system
// may create. A test without a controller or a player reference is
// skipped (the next comes 1.5 s later); an unset `myBody` counts as unseen,
// and an unset `myRoot` as this component's own object. After a removal the
// checks stop. An object that goes another way (a pedestrian's death) gives
// its count back as it goes.
class DestroyFarObject : public engine::Component {
public:
    float clearDistance = 150.0f;
    engine::Handle<engine::GameObject> myRoot;
    engine::Handle<engine::MeshRenderer> myBody;
    bool human = false;
    bool vehicle = false;

    static void describe(engine::ClassBuilder<DestroyFarObject>& c);

    void start();
    void on_destroy();

    engine::Routine check_dist();

    // Called by the controller that counted this object in.
    void counted_as_human(AIContoller& by);
    void counted_as_vehicle(AIContoller& by);

private:
    void give_back_counts();

    engine::Handle<AIContoller> human_count_;
    engine::Handle<AIContoller> vehicle_count_;
};

}  // namespace game
