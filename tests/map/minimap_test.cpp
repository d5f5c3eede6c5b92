// The minimap of the real game scene: its marks where the car would see
// them, turned with the car, and the city map it opens.
#include "map/minimap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>
#include <string>
#include <vector>

#include "platform/ui/ui_shapes.h"
#include "support/game_world.h"

namespace {

constexpr float kReach = 150.0f;  // the scene's minimap reach
constexpr const char* kMinimap = "Canvas/game/minimap";
constexpr float kSpawnStreetZ = -1327.8f;  // the east-west street through the spawn

class MinimapTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(scene.start({}, 3));
        ASSERT_EQ(scene.press("button_back"), "");
        scene.frames(2);
    }

    engine::GameObject& car() { return *scene.at("car01"); }
    const engine::UIShapes& layer(const std::string& name, const char* root = kMinimap) {
        return *scene.at(std::string(root) + "/" + name)->get_component<engine::UIShapes>();
    }
    // Stands the car at ground (x, z) facing `yaw` degrees (0 north, 90 east) and runs a frame.
    void place_car(float x, float z, float yaw) {
        car().transform().set_position({x, car().transform().position().y, z});
        car().transform().set_rotation(glm::quat(glm::radians(glm::vec3(0.0f, yaw, 0.0f))));
        scene.frames(1);
    }
    // Where a point at `ahead` metres in front of the car and `right` to its
    // right belongs on the minimap (view units, y down).
    static glm::vec2 seen_at(float ahead, float right) { return glm::vec2(right, -ahead) / kReach; }
    glm::vec3 ground_point(float ahead, float right) {
        const engine::Transform& t = car().transform();
        const glm::vec3 forward = glm::normalize(glm::vec3(t.forward().x, 0.0f, t.forward().z));
        const glm::vec3 side{forward.z, 0.0f, -forward.x};
        return t.position() + forward * ahead + side * right;
    }

    testing_support::GameScene scene;
};

void expect_near(glm::vec2 got, glm::vec2 want, const std::string& what) {
    EXPECT_NEAR(got.x, want.x, 0.01f) << what;
    EXPECT_NEAR(got.y, want.y, 0.01f) << what;
}

TEST_F(MinimapTest, FuelStationSitsWhereTheCarWouldSeeItAtEveryHeading) {
    const glm::vec3 station = scene.at("fuel_station")->transform().position();
    struct Case {
        float yaw;  // the car's heading, degrees from north towards east
        glm::vec2 want;
    };
    // The car on the street 21 m south of the station: it is ahead facing
    // north, to the left facing east, behind facing south, to the right
    // facing west.
    const float d = station.z - kSpawnStreetZ;
    ASSERT_NEAR(d, 21.0f, 0.1f);
    const Case cases[] = {
        {0.0f, seen_at(d, 0.0f)},
        {90.0f, seen_at(0.0f, -d)},
        {180.0f, seen_at(-d, 0.0f)},
        {-90.0f, seen_at(0.0f, d)},
        {45.0f, seen_at(d * std::sqrt(0.5f), -d * std::sqrt(0.5f))},
    };
    for (const Case& c : cases) {
        place_car(station.x, kSpawnStreetZ, c.yaw);
        const auto& dots = layer("fuel_station").dots;
        ASSERT_EQ(dots.size(), 1u) << "yaw " << c.yaw;
        expect_near(dots[0], c.want, "fuel station at yaw " + std::to_string(c.yaw));
        // The car's own arrow stays in the middle, pointing up.
        const auto& arrows = layer("car").arrows;
        ASSERT_EQ(arrows.size(), 1u);
        expect_near({arrows[0].x, arrows[0].y}, {0.0f, 0.0f}, "car arrow");
        EXPECT_LT(arrows[0].w, 0.0f) << "heading up";
        EXPECT_NEAR(arrows[0].z, 0.0f, 1e-3f);
    }
}

TEST_F(MinimapTest, MissionMarkersNearAndFarAndOnlyActiveOnes) {
    // The city's own mission starts go: only this test's markers show.
    for (engine::GameObject* start : scene.world().find_with_tag(game::Minimap::kMissionTag)) {
        scene.world().destroy(*start);
    }
    place_car(-20.0f, kSpawnStreetZ, 30.0f);
    engine::GameObject& near = scene.world().create_object("mission_near");
    near.set_tag(game::Minimap::kMissionTag);
    near.transform().set_position(ground_point(40.0f, 20.0f));
    // Far beyond the edge to the right: kept on the edge in its direction.
    engine::GameObject& far = scene.world().create_object("mission_far");
    far.set_tag(game::Minimap::kMissionTag);
    far.transform().set_position(ground_point(0.0f, 600.0f));
    engine::GameObject& off = scene.world().create_object("mission_done");
    off.set_tag(game::Minimap::kMissionTag);
    off.transform().set_position(ground_point(-30.0f, 0.0f));
    off.set_active(false);
    scene.frames(40);

    std::vector<glm::vec2> dots = layer("mission_markers").dots;
    ASSERT_EQ(dots.size(), 2u) << "the inactive marker is left out";
    std::sort(dots.begin(), dots.end(), [](glm::vec2 a, glm::vec2 b) { return a.x < b.x; });
    expect_near(dots[0], seen_at(40.0f, 20.0f), "near marker");
    EXPECT_NEAR(dots[1].y, 0.0f, 0.01f) << "far marker, level with the car";
    EXPECT_GT(dots[1].x, 0.8f) << "on the right edge";
    EXPECT_LE(dots[1].x, 1.0f) << "still inside the minimap";

    // A marker that goes away leaves the map.
    scene.world().destroy(near);
    scene.frames(40);
    EXPECT_EQ(layer("mission_markers").dots.size(), 1u);
}

TEST_F(MinimapTest, CoinsShowOnlyInsideTheMinimapAndGoWhenCollected) {
    place_car(-20.0f, kSpawnStreetZ, 90.0f);
    engine::GameObject* pickups = scene.at("Pickups");
    std::vector<engine::GameObject*> inside;
    for (engine::Transform* child : pickups->transform().children()) {
        const glm::vec3 rel = child->position() - car().transform().position();
        if (std::abs(rel.x) <= kReach && std::abs(rel.z) <= kReach) {
            inside.push_back(&child->game_object());
        }
    }
    ASSERT_GT(inside.size(), 3u) << "the spawn street holds a row of coins";
    EXPECT_EQ(layer("coins").dots.size(), inside.size());
    for (const glm::vec2& dot : layer("coins").dots) {
        EXPECT_LE(std::max(std::abs(dot.x), std::abs(dot.y)), 1.0f);
    }
    inside[0]->set_active(false);
    scene.frames(1);
    EXPECT_EQ(layer("coins").dots.size(), inside.size() - 1);
}

TEST_F(MinimapTest, StreetsTurnWithTheCar) {
    // Facing north on the spawn street, the east-west street through the car
    // runs across the minimap; facing east it runs up and down.
    const auto street_through_car = [&]() {
        for (const glm::vec4& line : layer("streets").lines) {
            const glm::vec2 a{line.x, line.y}, b{line.z, line.w};
            const glm::vec2 d = glm::normalize(b - a);
            // Passes through the middle: the car's position.
            const float off = std::abs(a.x * d.y - a.y * d.x);
            if (off < 0.01f && std::abs(d.x) > 0.99f) return "across";
        }
        return "along";
    };
    place_car(-20.0f, kSpawnStreetZ, 0.0f);
    EXPECT_STREQ(street_through_car(), "across");
    place_car(-20.0f, kSpawnStreetZ, 90.0f);
    EXPECT_STREQ(street_through_car(), "along");
    EXPECT_EQ(layer("streets").lines.size(), 18u) << "nine streets each way";
}

TEST_F(MinimapTest, CityMapOpensPausedNorthUpAndClosesToTheRunningGame) {
    place_car(-20.0f, kSpawnStreetZ, 90.0f);
    engine::GameObject* map = scene.at("Canvas/city_map");
    ASSERT_FALSE(map->active_self());
    ASSERT_EQ(scene.press("minimap"), "");
    EXPECT_TRUE(map->active_self());
    EXPECT_EQ(scene.world().time().time_scale, 0.0f) << "the game waits under the map";

    // North up: the car faces east, its arrow points right; the station,
    // north-east of the car, is up and to its right.
    const char* view = "Canvas/city_map/view";
    const glm::vec4 arrow = layer("car", view).arrows.at(0);
    EXPECT_GT(arrow.z, 0.9f);
    EXPECT_NEAR(arrow.w, 0.0f, 1e-3f);
    const glm::vec2 station = layer("fuel_station", view).dots.at(0);
    EXPECT_GT(station.x, arrow.x);
    EXPECT_LT(station.y, arrow.y);
    // The whole city: every coin, none cut off.
    EXPECT_EQ(layer("coins", view).dots.size(), scene.at("Pickups")->transform().children().size());

    const glm::vec3 parked = car().transform().position();
    scene.frames(30);
    EXPECT_EQ(car().transform().position(), parked) << "nothing moves while the map is up";

    ASSERT_EQ(scene.press("button_close_map"), "");
    EXPECT_FALSE(map->active_self());
    EXPECT_EQ(scene.world().time().time_scale, 1.0f);
}

}  // namespace
