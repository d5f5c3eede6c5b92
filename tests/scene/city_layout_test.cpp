// The generated city as loaded: nothing a car would hit stands on a street's
// carriageway or near a traffic lane, the pond lies below the road with its
// water trigger at the surface, and the wall keeps every street inside.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "platform/core/game_object.h"
#include "platform/mesh/mesh_filter.h"
#include "platform/physics/collider.h"
#include "platform/traffic/traffic_lane.h"
#include "platform/traffic/traffic_system.h"
#include "support/game_world.h"

namespace {

// A world box: the footprint on the ground and the height range.
struct Box {
    glm::vec3 min{0.0f}, max{0.0f};
    bool overlaps_ground(const Box& o, float margin) const {
        return min.x < o.max.x - margin && max.x > o.min.x + margin && min.z < o.max.z - margin &&
               max.z > o.min.z + margin;
    }
    float ground_distance(const glm::vec3& p) const {
        const glm::vec2 nearest =
            glm::clamp(glm::vec2(p.x, p.z), glm::vec2(min.x, min.z), glm::vec2(max.x, max.z));
        return glm::distance(nearest, glm::vec2(p.x, p.z));
    }
};

Box world_box(const engine::GameObject& object, const glm::vec3& centre, const glm::vec3& half) {
    const glm::mat4 m = object.transform().local_to_world();
    Box box{glm::vec3(1e30f), glm::vec3(-1e30f)};
    for (int i = 0; i < 8; ++i) {
        const glm::vec3 corner =
            centre + half * glm::vec3(i & 1 ? 1 : -1, i & 2 ? 1 : -1, i & 4 ? 1 : -1);
        const glm::vec3 w(m * glm::vec4(corner, 1.0f));
        box.min = glm::min(box.min, w);
        box.max = glm::max(box.max, w);
    }
    return box;
}

bool under(const engine::GameObject& object, const char* root) {
    const std::string path = object.path();
    return path == root || path.rfind(std::string(root) + "/", 0) == 0;
}

class CityLayoutTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(scene.start());
        // Before any frame: the scene as the file has it, scenery not yet combined.
        for (engine::GameObject* object : scene.world().objects_in_hierarchy_order()) {
            const std::string name = object->name();
            if (under(*object, "City/Roads") && name.rfind("road_", 0) == 0) {
                const auto* box = object->get_component<engine::BoxCollider>();
                ASSERT_NE(box, nullptr) << object->path();
                streets.push_back(world_box(*object, box->center, box->size * 0.5f));
            }
            // The car, the walker and the pickups belong on the road; people
            // come later.
            if (under(*object, "car01") || under(*object, "player") || under(*object, "Pickups"))
                continue;
            // Mission markers, rings and the ghost are drawn on the road to be
            // driven through: their meshes belong there, a collider would not.
            const bool drive_through = under(*object, "Missions");
            if (const auto* filter = object->get_component<engine::MeshFilter>();
                !drive_through && filter && filter->mesh) {
                const engine::Bounds& b = filter->mesh->bounds;
                things.push_back({object->path(), world_box(*object, b.center(), b.extents())});
            }
            if (const auto* collider = object->get_component<engine::BoxCollider>();
                collider && !collider->is_trigger) {
                things.push_back({object->path() + " (collider)",
                                  world_box(*object, collider->center, collider->size * 0.5f)});
            }
        }
    }

    // What stands up off the road, below a truck's height: road markings,
    // kerbs and ramps are lower, lamp heads over a sidewalk higher.
    static bool stands_in_the_way(const Box& b) { return b.max.y > 0.3f && b.min.y < 4.5f; }

    struct Thing {
        std::string path;
        Box box;
    };
    engine::GameObject* at(const std::string& path) { return scene.at(path); }

    testing_support::GameScene scene;
    std::vector<Box> streets;
    std::vector<Thing> things;
};

TEST_F(CityLayoutTest, NothingStandsOnAStreetOrNearALane) {
    ASSERT_EQ(streets.size(), 18u) << "nine streets each way";
    std::size_t checked = 0;
    for (const Thing& thing : things) {
        if (!stands_in_the_way(thing.box)) continue;
        ++checked;
        for (const Box& street : streets) {
            EXPECT_FALSE(thing.box.overlaps_ground(street, 0.02f))
                << thing.path << " stands on the street from (" << street.min.x << ", "
                << street.min.z << ") to (" << street.max.x << ", " << street.max.z << ")";
        }
    }
    EXPECT_GT(checked, 1000u) << "buildings, lamps, trees, poles, lights, pumps, walls";

    // Every lane point, junctions' turns too, has room for a car beside it.
    const auto lanes = engine::traffic(scene.world()).lanes();
    ASSERT_GT(lanes.size(), 900u);
    for (const engine::TrafficLane* lane : lanes) {
        for (const glm::vec3& p : lane->path()) {
            for (const Thing& thing : things) {
                if (!stands_in_the_way(thing.box)) continue;
                ASSERT_GT(thing.box.ground_distance(p), 2.0f)
                    << thing.path << " is in the way of " << lane->game_object().path();
            }
        }
    }
}

TEST_F(CityLayoutTest, ThePondLiesBelowTheRoadWithItsTriggerAtTheSurface) {
    engine::GameObject* surface = at("City/pond/surface");
    engine::GameObject* water = at("water");
    ASSERT_NE(surface, nullptr);
    ASSERT_NE(water, nullptr);
    EXPECT_EQ(water->tag(), "water");
    const float level = surface->transform().position().y;
    EXPECT_LT(level, -0.3f) << "below the ground, so the car goes down into it";
    const auto* trigger = water->get_component<engine::BoxCollider>();
    ASSERT_TRUE(trigger && trigger->is_trigger);
    const Box wet = world_box(*water, trigger->center, trigger->size * 0.5f);
    // The car's body (its box starts 0.4 m over its wheels' contact) meets
    // the trigger as the wheels reach the water's edge.
    EXPECT_NEAR(wet.max.y, level + 0.4f, 0.05f);
    engine::GameObject* bed_object = at("City/pond/bed");
    ASSERT_NE(bed_object, nullptr);
    const auto* bed_box = bed_object->get_component<engine::BoxCollider>();
    ASSERT_NE(bed_box, nullptr);
    const Box bed = world_box(*bed_object, bed_box->center, bed_box->size * 0.5f);
    EXPECT_NEAR(wet.min.y, bed.max.y, 0.05f) << "down to the bed";
    for (const Box& street : streets) EXPECT_FALSE(wet.overlaps_ground(street, 0.0f));
}

TEST_F(CityLayoutTest, TheWallRingsEveryStreet) {
    Box inside{glm::vec3(1e30f), glm::vec3(-1e30f)};
    for (const Box& street : streets) {
        inside.min = glm::min(inside.min, street.min);
        inside.max = glm::max(inside.max, street.max);
    }
    EXPECT_GT(inside.max.x - inside.min.x, 950.0f) << "about a kilometre across";
    int walls = 0;
    for (const char* side : {"n", "s", "e", "w"}) {
        engine::GameObject* wall = at(std::string("City/edge/edge_wall_") + side);
        ASSERT_NE(wall, nullptr) << side;
        const auto* box = wall->get_component<engine::BoxCollider>();
        ASSERT_NE(box, nullptr);
        const Box b = world_box(*wall, box->center, box->size * 0.5f);
        EXPECT_GT(b.max.y, 2.0f) << "higher than a car's bonnet";
        EXPECT_FALSE(b.overlaps_ground(inside, 5.0f)) << side << " clear of the streets";
        // Long enough to close its side.
        EXPECT_GE(std::max(b.max.x - b.min.x, b.max.z - b.min.z),
                  std::max(inside.max.x - inside.min.x, inside.max.z - inside.min.z));
        ++walls;
    }
    EXPECT_EQ(walls, 4);
}

}  // namespace
