/*
 * Creates a batch of objects when the component starts, pairing a randomly drawn template with a
 * randomly drawn spawn point for each one, so both may repeat within a batch. The loop counter is
 * the described field `i`, which afterwards holds how many were made.
 */
#include "population/spawner2.h"

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/world.h"

namespace game {

void Spawner2::describe(engine::ClassBuilder<Spawner2>& c) {
    c.field("spawn_points", &Spawner2::spawn_points)
        .template_field("enemy_templates", &Spawner2::enemy_templates)
        .field("amount_enemy", &Spawner2::amount_enemy, {0.0, Spawner2::kMaxAmount})
        .field("i", &Spawner2::i);
}

void Spawner2::start() { Spawn(); }

void Spawner2::Spawn() {
    i = 0;
    // Checked before the draws below, which index both lists. An amount of zero or less passes
    // quietly, since the loop then makes nothing.
    if (amount_enemy > 0.0f && (enemy_templates.empty() || spawn_points.empty())) {
        engine::log::write("Spawner2: " + game_object().path() +
                           " has no templates or no spawn points; nothing is created");
        return;
    }
    engine::Random& random = world().random();
    // A fractional amount rounds up: 2.5 creates three, at i = 0, 1 and 2.
    while (amount_enemy > static_cast<float>(i)) {
        const std::string& name = enemy_templates[static_cast<std::size_t>(
            random.range(0, static_cast<int>(enemy_templates.size())))];
        const engine::Handle<engine::GameObject>& point = spawn_points[static_cast<std::size_t>(
            random.range(0, static_cast<int>(spawn_points.size())))];
        // A point destroyed since the scene loaded places at the spawner itself.
        const engine::Transform& at = point ? point->transform() : transform();
        world().instantiate(name, at.position(), at.rotation());
        ++i;
    }
}

}  // namespace game
