#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/core/world.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "population/ai_character_control.h"
#include "support/game_world.h"

namespace testing_support {

// A walkable square (60 x 60, top at y 0.25, solid) on solid ground, the
// game's templates, and helpers to place pedestrians and vehicles.
class PedestrianRig {
public:
    explicit PedestrianRig(bool walkable = true) {
        std::string square = R"({"name": "square", "position": [0, 0.125, 0], "components": {
            "MeshFilter": {"shape": "box", "size": [60, 0.25, 60]},
            "BoxCollider": {"size": [60, 0.25, 60]}, "NavSurface": {}}},)";
        t.build(R"({"objects": [)" + (walkable ? square : std::string()) +
                R"({"name": "ground", "position": [0, -0.5, 0], "components": {
                     "BoxCollider": {"size": [400, 1, 400]}}}]})");
    }

    // A pedestrian from a template, standing on the square, set up.
    game::AICharacterControl& pedestrian(const glm::vec3& at = {0, 0.25f, 0},
                                         const std::string& name = "pedestrian_0") {
        engine::GameObject* object = t.world().instantiate(name, at, glm::quat(1, 0, 0, 0));
        EXPECT_NE(object, nullptr);
        t.frames(1);
        return *object->get_component<game::AICharacterControl>();
    }

    // A floating "Vehicle": heavy, no gravity, so contacts hardly slow it.
    // Its box sits 0.6 to 1.6 above its origin, as a car's body over its wheels.
    engine::GameObject& vehicle(const glm::vec3& at, const std::string& name = "car") {
        engine::GameObject& car = t.world().create_object(name);
        car.set_tag("Vehicle");
        car.transform().set_position(at);
        auto& body = car.add_component<engine::Rigidbody>();
        body.mass = 100000.0f;
        body.use_gravity = false;
        auto& box = car.add_component<engine::BoxCollider>();
        box.size = {1.8f, 1.0f, 4.2f};
        box.center = {0.0f, 1.1f, 0.0f};
        return car;
    }

    GameWorld t;
};

}  // namespace testing_support
