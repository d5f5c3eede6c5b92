/*
 * Counts the water triggers the body is inside, spawns the splash template at each entry and slows
 * the body every fixed step while the count is not 0. A count, unlike a flag, keeps the drag on
 * when the car leaves one of two overlapping triggers.
 */
#include "vehicle/water_splash.h"

#include <algorithm>

#include "platform/core/time.h"
#include "platform/core/world.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"

namespace game {
namespace {
constexpr const char* kWaterTag = "water";
}  // namespace

void water_splash::describe(engine::ClassBuilder<water_splash>& c) {
    c.template_field("splash", &water_splash::splash).field("drag", &water_splash::drag);
}

void water_splash::on_trigger_enter(engine::Collider& other) {
    if (other.game_object().tag() != kWaterTag) return;
    ++in_water_;
    if (!splash.empty()) world().instantiate(splash, transform().position(), glm::quat(1, 0, 0, 0));
}

void water_splash::on_trigger_exit(engine::Collider& other) {
    // Held at 0 because fixed_update tests for exactly 0: a count of -1 would brake the car on dry
    // land.
    if (other.game_object().tag() == kWaterTag) in_water_ = std::max(0, in_water_ - 1);
}

void water_splash::fixed_update() {
    if (in_water_ == 0) return;
    if (auto* body = get_component<engine::Rigidbody>())
        body->set_velocity(
            body->velocity() *
            std::max(0.0f, 1.0f - std::max(drag, 0.0f) * engine::Time::kFixedDeltaTime));
}

}  // namespace game
