/*
 * Places the camera object from the pose of the vehicle in player status. late_update() fetches
 * that vehicle, switches the Camera to match, then either copies the pose of one of the car's
 * child objects or eases toward a point behind the car. placed_ carries over between frames: it is
 * true only after a follow frame, and while it is false the next follow frame jumps straight to
 * its goal instead of gliding in from an unrelated pose.
 */
#include "platform/traffic/vehicle_camera.h"

#include <cmath>
#include <glm/glm.hpp>

#include "platform/core/game_object.h"
#include "platform/core/world.h"
#include "platform/render/camera.h"
#include "platform/traffic/traffic_driver.h"
#include "platform/traffic/traffic_system.h"

namespace engine {
namespace {

// The object at `path` ("a/b") under `root`, or null.
GameObject* child_at(GameObject& root, const std::string& path) {
    // Walks one name per level: "views/cockpit" finds child "views", then "cockpit" under it. The
    // first sibling with a matching name wins, and a level without a match ends the walk with
    // null.
    Transform* at = &root.transform();
    std::size_t from = 0;
    while (at && from <= path.size()) {
        const std::size_t slash = path.find('/', from);
        const std::string name =
            path.substr(from, slash == std::string::npos ? path.npos : slash - from);
        Transform* found = nullptr;
        for (Transform* child : at->children()) {
            if (child->game_object().name() == name) {
                found = child;
                break;
            }
        }
        at = found;
        if (slash == std::string::npos) break;
        from = slash + 1;
    }
    return at ? &at->game_object() : nullptr;
}

}  // namespace

void VehicleCamera::describe(ClassBuilder<VehicleCamera>& c) {
    c.field("switch_views", &VehicleCamera::switch_views)
        .field("current_view", &VehicleCamera::current_view)
        .field("distance", &VehicleCamera::distance)
        .field("height", &VehicleCamera::height)
        .field("follow_damping", &VehicleCamera::follow_damping);
}

void VehicleCamera::start() { show(traffic(world()).player_vehicle() != nullptr); }

void VehicleCamera::show(bool on) {
    if (Camera* camera = get_component<Camera>(); camera && camera->enabled() != on) {
        camera->set_enabled(on);
    }
}

void VehicleCamera::late_update() {
    TrafficDriver* vehicle = traffic(world()).player_vehicle();
    show(vehicle != nullptr);
    if (!vehicle) {
        placed_ = false;
        return;
    }
    GameObject& car = vehicle->game_object();
    if (current_view >= 1 && current_view <= view_count()) {
        if (GameObject* view =
                child_at(car, switch_views[static_cast<std::size_t>(current_view - 1)])) {
            transform().set_position(view->transform().position());
            transform().set_rotation(view->transform().rotation());
            placed_ = false;  // the follow view starts afresh when it comes back
            return;
        }
    }
    const Transform& target = car.transform();
    // Height is dropped so that a pitching car does not swing the camera up or down. A car
    // pointing straight up or down leaves almost no length to normalize, hence the fixed direction
    // instead.
    const glm::vec3 back = target.forward() * glm::vec3(1, 0, 1);
    const glm::vec3 behind = glm::length(back) > 1e-3f ? glm::normalize(back) : glm::vec3(0, 0, 1);
    const glm::vec3 wanted = target.position() - behind * distance + glm::vec3(0, height, 0);
    const float dt = world().time().delta_time;
    // The share of the old position to keep. With damping 4 and a 1/60 s frame it is exp(-0.067),
    // about 0.94, so the camera covers 6% of the gap; the exponential makes two short frames keep
    // as much as one long one. Negative damping counts as 0, as a share above 1 would push the
    // camera away.
    const float keep = placed_ ? std::exp(-std::max(follow_damping, 0.0f) * dt) : 0.0f;
    transform().set_position(glm::mix(wanted, transform().position(), keep));
    transform().look_at(target.position() + glm::vec3(0, 1, 0));
    placed_ = true;
}

}  // namespace engine
