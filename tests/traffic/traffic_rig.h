/*
 * Builds small test worlds on flat ground from JSON, puts cars on their lanes and steps them in
 * fixed frames. A test calls build() first, with objects that lane() can write for it; car() then
 * looks a lane up by path, so the lane must already be in the world. run() moves everything on
 * through the one GameWorld that the helpers share.
 */
#pragma once

#include <gtest/gtest.h>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/core/game_object.h"
#include "platform/traffic/traffic_driver.h"
#include "platform/traffic/traffic_lane.h"
#include "platform/traffic/traffic_system.h"
#include "platform/vehicle/vehicle_controller.h"
#include "support/game_world.h"

namespace traffic_testing {

using nlohmann::json;

constexpr float kFrame = 0.02f;  // one frame is one physics step

// Flat ground, and the game's own car templates to instantiate.
class TrafficRig : public ::testing::Test {
protected:
    engine::World& world() { return w.world(); }

    // `objects` beside the ground.
    void build(json objects) {
        // The box is 1 m high with its middle at -0.5, so its top is at y = 0, where the lane
        // points lie.
        objects.push_back({{"name", "ground"},
                           {"position", {0, -0.5, 0}},
                           {"components", {{"BoxCollider", {{"size", {1000, 1, 1000}}}}}}});
        w.build(json{{"objects", objects}}.dump());
    }

    // A lane object along `points` (on the ground) at `limit` km/h.
    static json lane(const std::string& name, const std::vector<glm::vec2>& points, float limit,
                     json extra = json::object()) {
        json list = json::array();
        // The second number of a point becomes z: {0, 300} is 300 m along +z.
        for (const glm::vec2& p : points) list.push_back({p.x, 0.0, p.y});
        json fields = {{"points", list}, {"speed_limit", limit}};
        // Fields in `extra` replace those of the same name, so it can override the limit too.
        fields.update(extra);
        return {{"name", name}, {"components", {{"TrafficLane", fields}}}};
    }

    // A car of `kind` at `along` metres into `lane_path`, facing its way.
    engine::TrafficDriver& car(const std::string& lane_path, float along,
                               const std::string& kind = "traffic_car") {
        engine::TrafficLane* on = lane_at(lane_path);
        const glm::vec3 at = on->point_at(along);
        const glm::vec3 way = on->direction_at(along);
        // Yaw about y from the lane's direction: (0, 0, 1) gives 0 and (1, 0, 0) gives 90 degrees.
        const glm::quat facing = glm::angleAxis(std::atan2(way.x, way.z), glm::vec3(0, 1, 0));
        engine::GameObject* made = world().instantiate(kind, at, facing);
        EXPECT_NE(made, nullptr);
        engine::TrafficDriver* driver = made->get_component<engine::TrafficDriver>();
        driver->place_on(*on, along);
        return *driver;
    }

    engine::TrafficLane* lane_at(const std::string& path) {
        if (engine::GameObject* o = w.at(path)) return o->get_component<engine::TrafficLane>();
        ADD_FAILURE() << "no lane " << path;
        return nullptr;
    }

    static float speed(const engine::TrafficDriver& d) {  // [Units: m/s]
        // The controller gives km/h: 36 becomes 10 m/s.
        return d.get_component<engine::VehicleController>()->forward_speed() / 3.6f;
    }

    void run(float seconds) { w.run_for(seconds, kFrame); }

    testing_support::GameWorld w;
};

}  // namespace traffic_testing
