// The traffic car template the population will spawn: each copy takes its own
// paint from the template's list, and the copies do not share one material.
#include <gtest/gtest.h>

#include <set>

#include "platform/render/mesh_renderer.h"
#include "support/game_world.h"

namespace {

// Covers the real template in the game's own scene, where the paint sits on a child object and not
// on the root.
TEST(TrafficCarTemplateTest, CopiesTakeTheirOwnColoursFromTheList) {
    testing_support::GameScene scene;
    ASSERT_TRUE(scene.start());
    std::set<const engine::Material*> materials;
    std::set<std::array<float, 3>> colours;
    std::vector<engine::GameObject*> cars;
    for (int i = 0; i < 12; ++i) {
        engine::GameObject* car = scene.world().instantiate(
            "traffic_car", {static_cast<float>(i) * 5.0f, 0.2f, -1300.0f}, glm::quat(1, 0, 0, 0));
        ASSERT_NE(car, nullptr);
        EXPECT_EQ(car->tag(), "Vehicle");
        cars.push_back(car);
    }
    scene.frames(1);
    for (engine::GameObject* object : cars) {
        // Relies on the template's first child being the one with the renderer; reordering its
        // children would break this look-up.
        auto* body = object->transform()
                         .children()
                         .front()
                         ->game_object()
                         .get_component<engine::MeshRenderer>();
        ASSERT_NE(body, nullptr);
        materials.insert(body->material());
        const glm::vec4 c = body->material()->color;
        // Alpha is left out, and an array is used because a set needs an ordering.
        colours.insert({c.r, c.g, c.b});
    }
    EXPECT_EQ(materials.size(), 12u) << "each car paints its own copy";
    // Twelve random draws can repeat, so only three different colours are asked for.
    EXPECT_GE(colours.size(), 3u) << "colours are drawn from the list";
    EXPECT_EQ(scene.world().assets().get<engine::Material>("car_paint_white")->color,
              glm::vec4(0.9f, 0.9f, 0.9f, 1.0f))
        << "the shared material keeps its colour";
}

}  // namespace
