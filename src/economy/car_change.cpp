/*
 * Points the CamManager on its own object at the player's car at start, then on each update with
 * the garage screen open points it at the showroom car; once the screen closes, update stops
 * writing and menugarage::button_back sets the target back to the player's car.
 */
#include "economy/car_change.h"

#include "control/camera_views.h"
#include "economy/menugarage.h"
#include "platform/core/game_object.h"
#include "platform/vehicle/vehicle_controller.h"

namespace game {

void CarChange::describe(engine::ClassBuilder<CarChange>& c) {
    c.field("car01", &CarChange::car01)
        .field("cargarage", &CarChange::cargarage)
        .field("menugarage", &CarChange::menugarage)
        .field("size", &CarChange::size);
}

void CarChange::start() {
    if (car01) {
        if (auto* car = car01->get_component<engine::VehicleController>()) car->control = true;
    }
    if (auto* manager = get_component<CamManager>()) {
        manager->set_enabled(true);
        manager->target = car01;
        manager->dist = size;
    }
}

void CarChange::update() {
    const auto* screen = menugarage ? menugarage->get_component<game::menugarage>() : nullptr;
    if (!screen || !screen->garage) return;
    if (auto* manager = get_component<CamManager>()) {
        manager->set_enabled(true);
        manager->target = cargarage;
        // Rewritten on each update, so a different view picked while the garage is open does not
        // last.
        manager->cameraChangeCount = CamManager::kFollowView;
        manager->dist = size;
    }
}

}  // namespace game
