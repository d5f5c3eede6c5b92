#pragma once

#include <string>
#include <vector>

#include "platform/core/class_registry.h"
#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/traffic/population.h"
#include "platform/traffic/vehicle_camera.h"

namespace game {

// The population controller: the caps, live counts, templates and player
// reference the traffic system works with (through `manager`), a frame-rate
// counter and a small status overlay, off unless the settings turn it on.
// Key R reloads the current scene; F3 shows or hides the overlay.
class AIContoller : public engine::Component, public engine::Population {
public:
    static engine::Handle<AIContoller> manager;

    bool showStatus = true;
    int maxVehicles = 8;
    int maxHumans = 8;
    engine::Handle<engine::VehicleCamera> vehicleCamera;  // handed to the control hub
    engine::Handle<engine::GameObject> playerCamera;      // the population's reference point
    std::vector<std::string> vehiclesTemplates;
    std::vector<std::string> humansTemplates;
    int currentVehicles = 0;
    int currentHumans = 0;
    engine::Handle<engine::GameObject> player;  // whose transform is `playerCamera`'s
    int frameCount = 0;
    float dt = 0.0f;
    float fps = 0.0f;
    float updateRate = 10.0f;  // frame-rate samples per second

    static void describe(engine::ClassBuilder<AIContoller>& c);

    void awake();
    void update();
    void on_gui();

    engine::Routine check_playerCamera_pos();

    // What the traffic system reads and raises.
    const engine::Transform* player_transform() const override;
    const std::vector<std::string>& vehicle_templates() const override { return vehiclesTemplates; }
    const std::vector<std::string>& human_templates() const override { return humansTemplates; }
    int max_vehicles() const override { return maxVehicles; }
    int max_humans() const override { return maxHumans; }
    int current_vehicles() const override { return currentVehicles; }
    int current_humans() const override { return currentHumans; }
    // Counts `made` in and tells its despawners so, which give back only
    // what was counted.
    void count_vehicle(engine::GameObject& made) override;
    void count_human(engine::GameObject& made) override;
};

}  // namespace game
