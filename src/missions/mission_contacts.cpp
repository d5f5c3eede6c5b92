#include "missions/mission_contacts.h"

#include "platform/core/game_object.h"
#include "platform/physics/collision.h"

namespace game {
namespace {

// The layers a car drives on: the ground and the roads with their kerbs.
constexpr int kGroundLayer = 0;
constexpr int kRoadLayer = 8;

}  // namespace

void mission_contacts::describe(engine::ClassBuilder<mission_contacts>& c) {
    c.field("hits", &mission_contacts::hits);
}

void mission_contacts::on_collision_enter(const engine::Collision& hit) {
    if (!hit.game_object || hit.relative_speed < kHitSpeed) return;
    const int layer = hit.game_object->layer();
    if (layer == kGroundLayer || layer == kRoadLayer) return;
    ++hits;
}

}  // namespace game
