#include "vehicle/water_splash.h"

#include "platform/core/world.h"
#include "platform/physics/collider.h"

namespace game {

void water_splash::describe(engine::ClassBuilder<water_splash>& c) {
    c.field("splash", &water_splash::splash);
}

void water_splash::on_trigger_enter(engine::Collider& other) {
    if (splash.empty() || other.game_object().tag() != "water") return;
    world().instantiate(splash, transform().position(), glm::quat(1, 0, 0, 0));
}

}  // namespace game
