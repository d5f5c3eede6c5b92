#include "population/destroy_far_object.h"

#include <glm/glm.hpp>

#include "platform/core/game_object.h"
#include "platform/core/world.h"
#include "population/ai_contoller.h"

namespace game {

void DestroyFarObject::describe(engine::ClassBuilder<DestroyFarObject>& c) {
    c.field("clearDistance", &DestroyFarObject::clearDistance)
        .field("myRoot", &DestroyFarObject::myRoot)
        .field("myBody", &DestroyFarObject::myBody)
        .field("human", &DestroyFarObject::human)
        .field("vehicle", &DestroyFarObject::vehicle);
}

void DestroyFarObject::start() {
    // Headless frames cull only the renderers someone reads.
    if (myBody) myBody->watch_visibility();
    start_routine(check_dist());
}

engine::Routine DestroyFarObject::check_dist() {
    for (;;) {
        co_await engine::wait_seconds(1.5f);
        AIContoller* manager = AIContoller::manager.get();
        if (!manager || !manager->player) continue;  // nothing to measure from: test again later
        const float d =
            glm::distance(transform().position(), manager->player->transform().position());
        // An unset body cannot be seen.
        const bool seen = myBody && myBody->visible();
        if (!(d > clearDistance) || seen) continue;
        // Without its root the despawner takes its own object.
        engine::GameObject& root = myRoot ? *myRoot : game_object();
        world().destroy(root);
        give_back_counts();
        // Once is enough: the root takes this component with it at the end of the frame.
        co_return;
    }
}

void DestroyFarObject::on_destroy() {
    // Gone another way (a pedestrian's death, a scene change): its place under
    // the cap is free again, or every death would shrink the city's crowd for good.
    give_back_counts();
}

void DestroyFarObject::give_back_counts() {
    if (AIContoller* counted = human_count_.get(); human && counted) {
        counted->currentHumans = counted->currentHumans - 1;
    }
    if (AIContoller* counted = vehicle_count_.get(); vehicle && counted) {
        counted->currentVehicles = counted->currentVehicles - 1;
    }
    human_count_ = {};
    vehicle_count_ = {};
}

void DestroyFarObject::counted_as_human(AIContoller& by) {
    human_count_ = by.handle_as<AIContoller>();
}

void DestroyFarObject::counted_as_vehicle(AIContoller& by) {
    vehicle_count_ = by.handle_as<AIContoller>();
}

}  // namespace game
