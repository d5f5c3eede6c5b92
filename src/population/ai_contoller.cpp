/*
 * Keeps the live counts and caps of cars and pedestrians, and publishes itself through a static
 * handle so that despawners can find it. The reference object they measure from is copied from
 * playerCamera in awake and refreshed by a routine. Objects are counted in here, and their
 * despawners are told which controller to give the count back to. The frame-rate sample and the
 * overlay run only while showStatus is on.
 */
#include "population/ai_contoller.h"

#include <cstdio>

#include "platform/core/game_object.h"
#include "platform/core/shared_values.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/settings/settings.h"
#include "platform/ui/gui.h"
#include "population/destroy_far_object.h"
#include "shared/value_groups.h"

namespace game {

engine::Handle<AIContoller> AIContoller::manager;
const engine::SharedValue manager_value(AIContoller::manager, "AIContoller::manager",
                                        value_group::kSession);

void AIContoller::describe(engine::ClassBuilder<AIContoller>& c) {
    c.field("showStatus", &AIContoller::showStatus)
        .field("maxVehicles", &AIContoller::maxVehicles)
        .field("maxHumans", &AIContoller::maxHumans)
        .field("vehicleCamera", &AIContoller::vehicleCamera)
        .field("playerCamera", &AIContoller::playerCamera)
        .template_field("vehiclesTemplates", &AIContoller::vehiclesTemplates)
        .template_field("humansTemplates", &AIContoller::humansTemplates)
        .field("currentVehicles", &AIContoller::currentVehicles)
        .field("currentHumans", &AIContoller::currentHumans)
        .field("player", &AIContoller::player)
        .field("frameCount", &AIContoller::frameCount)
        .field("dt", &AIContoller::dt)
        .field("fps", &AIContoller::fps)
        .field("updateRate", &AIContoller::updateRate)
        .class_value("manager", &AIContoller::manager);
}

void AIContoller::awake() {
    // A developer's readout: off unless the settings ask for it (F3 toggles it).
    if (!world().service<engine::RunSettings>().values.status_overlay) showStatus = false;
    player = playerCamera;
    manager = handle_as<AIContoller>();
    start_routine(check_playerCamera_pos());
}

// Copies the handle again every 0.5 s, so a change of playerCamera reaches player, and with it the
// despawners' distance test, within about half a second.
engine::Routine AIContoller::check_playerCamera_pos() {
    for (;;) {
        co_await engine::wait_seconds(0.5f);
        player = playerCamera;
    }
}

// Null when the reference object is unset or gone; callers must test for it.
const engine::Transform* AIContoller::player_transform() const {
    return player ? &player->transform() : nullptr;
}

void AIContoller::update() {
    // Both keys are read before the showStatus test, or F3 could not bring a hidden overlay back.
    if (world().input().key_down(engine::Key::R)) world().reload_scene();
    if (world().input().key_down(engine::Key::F3)) showStatus = !showStatus;
    if (!showStatus) return;
    ++frameCount;
    // Unscaled time, so slowed or paused game time does not distort the rate. While the overlay is
    // hidden neither frames nor time are added, so the two stay in step.
    dt += world().time().unscaled_delta_time;
    // With updateRate at 10 a sample closes once it exceeds 0.1 s: at 0.04 s a frame that is after
    // three frames, and 3 / 0.12 gives 25.
    if (dt > 1.0f / updateRate) {
        // The frames and the time they took start the next sample together:
        // carrying only the time over would count it against fewer frames.
        fps = static_cast<float>(frameCount) / dt;
        dt = 0.0f;
        frameCount = 0;
    }
}

void AIContoller::on_gui() {
    if (!showStatus) return;
    engine::Gui& g = engine::gui(world());
    g.set_color(glm::vec4(0.0f, 0.0f, 0.0f, 1.0f));
    // Formatted into a stack buffer: the overlay draws every frame.
    char line[64];
    // Shows the live count before the cap, such as 3/8.
    std::snprintf(line, sizeof line, "Max Vehicles: %d/%d", currentVehicles, maxVehicles);
    g.label({10, 30, 200, 20}, line);
    std::snprintf(line, sizeof line, "Max Humans: %d/%d", currentHumans, maxHumans);
    g.label({10, 60, 200, 20}, line);
    char rate[32];
    std::snprintf(rate, sizeof rate, "%.1f", static_cast<double>(fps));
    g.label({10, 100, 200, 20}, std::string("FPS: ") + rate);
}

// The despawner may sit on a child, so the whole object is searched. Passing this controller along
// makes a later removal lower the count that was raised here.
void AIContoller::count_vehicle(engine::GameObject& made) {
    ++currentVehicles;
    for (DestroyFarObject* despawner : made.get_components_in_children<DestroyFarObject>()) {
        despawner->counted_as_vehicle(*this);
    }
}

void AIContoller::count_human(engine::GameObject& made) {
    ++currentHumans;
    for (DestroyFarObject* despawner : made.get_components_in_children<DestroyFarObject>()) {
        despawner->counted_as_human(*this);
    }
}

}  // namespace game
