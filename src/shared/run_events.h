#pragma once

namespace engine {
class GameObject;
}

// What the player did, told from where it happens to the run's records
// (progress/run_records, which defines these). Either is ignored while no
// records keeper is in the scene.
namespace game::run_events {

// A pickup paid `money` to the player's car.
void coin_collected(float money);
// `pedestrian` was knocked down by `vehicle` (the object carrying the car's
// body, whoever drives it); only the car the player drives counts.
void knocked_down(engine::GameObject& pedestrian, const engine::GameObject& vehicle);

}  // namespace game::run_events
