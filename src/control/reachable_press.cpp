/*
 * Tries control names in order and presses the first one that exists and can be reached.
 */
#include "control/reachable_press.h"

#include "platform/ads/ad_networks.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/ui/button.h"
#include "platform/ui/ui_system.h"

namespace game {

bool press_first_reachable(engine::World& world, std::span<const char* const> names) {
    // An ad takes every touch while it is up.
    if (world.service<engine::AdNetworks>().overlay().up()) return false;
    for (const char* name : names) {
        engine::GameObject* object = world.find(name);
        engine::Button* control = object ? object->get_component<engine::Button>() : nullptr;
        if (!control || !engine::reachable(world, *control)) continue;
        // A problem returned by press() is only logged: the control still counts as pressed, so
        // later names are not tried and the caller gets true.
        if (std::string problem = control->press(); !problem.empty()) engine::log::write(problem);
        return true;
    }
    return false;
}

}  // namespace game
