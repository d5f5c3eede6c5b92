// The spawner keeps the population controller's caps filled as its contract
// says, with cars on free lane points and pedestrians beside them, in a band
// round the player and out of every camera's view.
#include "platform/traffic/traffic_spawner.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <glm/glm.hpp>
#include <map>
#include <nlohmann/json.hpp>

#include "platform/core/game_object.h"
#include "platform/scene_io/scene_loader.h"
#include "platform/traffic/traffic_driver.h"
#include "platform/traffic/traffic_system.h"
#include "population/ai_contoller.h"
#include "support/test_world.h"

namespace {

using game::AIContoller;
using nlohmann::json;

class TrafficSpawnerTest : public ::testing::Test {
protected:
    TrafficSpawnerTest() : loader({}, templates.path()) {
        const std::filesystem::path from = std::filesystem::path(GAME_CONTENT_DIR) / "templates";
        for (const char* name : {"traffic_car", "traffic_van"}) {
            std::filesystem::copy_file(from / (std::string(name) + ".json"),
                                       templates.path() / (std::string(name) + ".json"));
        }
        // A stand-in pedestrian: anything the template list names will do.
        std::ofstream(templates.path() / "walker.json")
            << R"({"objects": [{"name": "walker", "tag": "walker"}]})";
        w.world().set_content(&loader);
    }

    // A 400 m lane north from the player, who stands at the origin; the
    // camera looks `camera_yaw` degrees from north.
    void scene(float camera_yaw, json controller = json::object()) {
        json fields = {{"playerCamera", "player"},
                       {"maxVehicles", 3},
                       {"maxHumans", 2},
                       {"vehiclesTemplates", {"traffic_car", "traffic_van"}},
                       {"humansTemplates", {"walker"}}};
        fields.update(controller);
        const json objects = {
            {{"name", "ground"},
             {"position", {0, -0.5, 0}},
             {"components", {{"BoxCollider", {{"size", {1000, 1, 1000}}}}}}},
            {{"name", "player"}},
            {{"name", "camera"},
             {"position", {0, 2, 0}},
             {"euler", {0, camera_yaw, 0}},
             {"components", {{"Camera", {{"far_clip", 1000}}}}}},
            {{"name", "lane"},
             {"components",
              {{"TrafficLane",
                {{"points", {{0, 0, 0}, {0, 0, 200}, {0, 0, 400}}}, {"speed_limit", 40}}}}}},
            {{"name", "Traffic"},
             {"components", {{"TrafficSpawner", {{"attempts", 40}, {"per_check", 1}}}}}},
            {{"name", "AIContoller"}, {"components", {{"AIContoller", fields}}}},
        };
        w.build(json{{"objects", objects}}.dump());
        controller_ = AIContoller::manager.get();
        spawner_ = w.world().find("Traffic")->get_component<engine::TrafficSpawner>();
    }

    std::vector<engine::GameObject*> tagged(const char* tag) {
        return w.world().find_with_tag(tag);
    }

    testing_support::TempDir templates;
    testing_support::TestWorld w;
    engine::SceneLoader loader;
    AIContoller* controller_ = nullptr;
    engine::TrafficSpawner* spawner_ = nullptr;
};

TEST_F(TrafficSpawnerTest, FillsTheCapsInTheBandBehindTheCamera) {
    scene(180);  // looking south, away from the lane
    // Where each car is when it first appears (they drive off at once).
    std::map<const engine::TrafficDriver*, glm::vec3> born;
    for (int i = 0; i < 150; ++i) {
        w.frames(1, 0.02f);
        for (const engine::TrafficDriver* car : engine::traffic(w.world()).drivers()) {
            born.try_emplace(car, car->transform().position());
        }
    }
    ASSERT_EQ(controller_->currentVehicles, 3);
    ASSERT_EQ(controller_->currentHumans, 2);
    const auto cars = engine::traffic(w.world()).drivers();
    ASSERT_EQ(cars.size(), 3u);
    for (const auto& [car, p] : born) {
        EXPECT_EQ(car->game_object().tag(), "Vehicle");
        EXPECT_GE(p.z, 60.0f);
        EXPECT_LE(p.z, 130.0f);
        EXPECT_NEAR(p.x, 0.0f, 0.3f);
        for (const auto& [other, q] : born) {
            if (other != car) {
                EXPECT_GT(glm::distance(p, q), 9.0f) << "a free point of the lane";
            }
        }
    }
    const auto walkers = tagged("walker");
    ASSERT_EQ(walkers.size(), 2u);
    for (const engine::GameObject* walker : walkers) {
        const glm::vec3 p = walker->transform().position();
        EXPECT_NEAR(p.x, 4.5f, 0.01f) << "on the kerbside strip right of the lane";
        EXPECT_GE(glm::length(p), 60.0f);
        EXPECT_LE(glm::length(p), 131.0f);
    }
    // Full: more checks make nothing.
    EXPECT_EQ(spawner_->spawn_now(), 0);
    // A removal gives its count back as the car goes and makes room for exactly one more.
    w.world().destroy(cars.front()->game_object());
    w.run_for(1.0, 0.02f);
    EXPECT_EQ(controller_->currentVehicles, 3);
    EXPECT_EQ(engine::traffic(w.world()).drivers().size(), 3u);
}

TEST_F(TrafficSpawnerTest, DrawsEveryTemplateAndLetsANegativeCountOverfill) {
    // A count below 0 (objects from elsewhere removed by despawners) lets
    // the cap be exceeded by as much: the contract compares, nothing clamps.
    scene(180, {{"maxVehicles", 2}, {"currentVehicles", -3}, {"maxHumans", 0}});
    w.run_for(4.0, 0.02f);
    EXPECT_EQ(controller_->currentVehicles, 2);
    std::map<std::string, int> kinds;
    for (const engine::TrafficDriver* car : engine::traffic(w.world()).drivers()) {
        ++kinds[car->game_object().name()];
    }
    EXPECT_EQ(kinds["traffic_car"] + kinds["traffic_van"], 5);
    EXPECT_GT(kinds["traffic_car"], 0);
    EXPECT_GT(kinds["traffic_van"], 0);
}

struct EmptyCase {
    const char* name;
    float camera_yaw;
    const char* controller;  // JSON fields of the controller
};

class NothingSpawns : public TrafficSpawnerTest, public ::testing::WithParamInterface<EmptyCase> {};

TEST_P(NothingSpawns, AndNothingBreaks) {
    scene(GetParam().camera_yaw, json::parse(GetParam().controller));
    w.run_for(3.0, 0.02f);
    EXPECT_EQ(controller_->currentVehicles, 0);
    EXPECT_EQ(controller_->currentHumans, 0);
    EXPECT_TRUE(engine::traffic(w.world()).drivers().empty());
    EXPECT_TRUE(tagged("walker").empty());
}

INSTANTIATE_TEST_SUITE_P(
    TrafficSpawner, NothingSpawns,
    ::testing::Values(EmptyCase{"in_view", 0, "{}"},
                      EmptyCase{"no_templates", 180,
                                R"({"vehiclesTemplates": [], "humansTemplates": []})"},
                      EmptyCase{"no_player", 180, R"({"playerCamera": null})"},
                      EmptyCase{"zero_caps", 180, R"({"maxVehicles": 0, "maxHumans": 0})"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TrafficSpawnerTest, WaitsForAPopulationController) {
    w.build(R"({"objects": [
        {"name": "lane", "components": {"TrafficLane": {"points": [[0, 0, 0], [0, 0, 400]]}}},
        {"name": "Traffic", "components": {"TrafficSpawner": {}}}]})");
    w.run_for(2.0, 0.02f);
    EXPECT_TRUE(engine::traffic(w.world()).drivers().empty());
}

}  // namespace
