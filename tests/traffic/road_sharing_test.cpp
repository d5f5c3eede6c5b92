// Traffic sharing the real game scene's streets: cars let pedestrians over the
// zebra crossings of the spawn junction, keep clear of a car standing at the
// evacuation point as they come out of their turns, and the tow puts the
// player's car there only while no traffic car is in the way.
#include <gtest/gtest.h>

#include <cmath>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <string>

#include "platform/core/game_object.h"
#include "platform/nav/nav_agent.h"
#include "platform/traffic/traffic_driver.h"
#include "platform/traffic/traffic_lane.h"
#include "platform/traffic/traffic_system.h"
#include "platform/ui/button.h"
#include "population/ai_character_control.h"
#include "population/ai_contoller.h"
#include "support/game_world.h"
#include "vehicle/evacuation.h"

namespace {

using engine::GameObject;
using engine::TrafficDriver;
using engine::TrafficLane;

constexpr float kDelta = 1.0f / 30.0f;
constexpr float kCentreZ = -1327.8f;
// The spawn junction's west crossing, over the east-west street: x from -8.5
// to -6, z from -1333.8 to -1321.8.
constexpr float kCrossingX = -7.25f;
constexpr float kCrossingNearX = -8.5f;  // its west edge, where eastbound cars reach it
constexpr float kCrossingFarX = -6.0f;
constexpr float kEastboundZ = kCentreZ - 3.0f;
constexpr float kWestboundZ = kCentreZ + 3.0f;
constexpr float kSouthKerbZ = kCentreZ - 7.3f;  // on the sidewalks either side
constexpr float kNorthKerbZ = kCentreZ + 7.3f;
constexpr float kBumper = 2.1f;  // [Units: m] a traffic car's nose ahead of its middle

// Separation of two level boxes (half sizes across and along), negative where they overlap.
float gap_between(const engine::Transform& a, const engine::Transform& b) {
    const glm::vec2 half(0.9f, 2.1f);
    auto axis = [](const engine::Transform& t, glm::vec3 v) {
        const glm::vec3 w = t.rotation() * v;
        return glm::normalize(glm::vec2(w.x, w.z));
    };
    const glm::vec2 axes[] = {axis(a, {1, 0, 0}), axis(a, {0, 0, 1}), axis(b, {1, 0, 0}),
                              axis(b, {0, 0, 1})};
    const glm::vec2 d(b.position().x - a.position().x, b.position().z - a.position().z);
    float gap = -1e9f;
    for (const glm::vec2& n : axes) {
        const float ra =
            half.x * std::abs(glm::dot(axes[0], n)) + half.y * std::abs(glm::dot(axes[1], n));
        const float rb =
            half.x * std::abs(glm::dot(axes[2], n)) + half.y * std::abs(glm::dot(axes[3], n));
        gap = std::max(gap, std::abs(glm::dot(d, n)) - ra - rb);
    }
    return gap;
}

class RoadSharingTest : public ::testing::Test {
protected:
    void SetUp() override {
        scene.config.seed = 11;
        scene.config.settings.ads_load_seconds = 600;  // no interstitial over the controls
        ASSERT_TRUE(scene.start());
        game::AIContoller::manager->maxVehicles = 0;  // only the cars placed here
        game::AIContoller::manager->maxHumans = 0;
        frames(2);
        ASSERT_EQ(engine::press_control(world(), "button_back"), "");
        frames(1);
    }
    engine::World& world() { return scene.world(); }
    void frames(int n) { scene.frames(n, kDelta); }
    TrafficLane& lane(const std::string& name) {
        for (GameObject* o : world().objects_in_hierarchy_order()) {
            if (o->path() == "Traffic/lanes/" + name) return *o->get_component<TrafficLane>();
        }
        ADD_FAILURE() << "no lane " << name;
        std::abort();
    }
    TrafficDriver& car_on(const std::string& lane_name, float along) {
        TrafficLane& on = lane(lane_name);
        const glm::vec3 way = on.direction_at(along);
        GameObject* made =
            world().instantiate("traffic_car", on.point_at(along) + glm::vec3(0, 0.1f, 0),
                                glm::angleAxis(std::atan2(way.x, way.z), glm::vec3(0, 1, 0)));
        EXPECT_NE(made, nullptr);
        TrafficDriver& driver = *made->get_component<TrafficDriver>();
        driver.place_on(on, along);
        return driver;
    }
    // Alive and never knocked down.
    static bool unhurt(const engine::Handle<GameObject>& who) {
        if (!who) return false;
        const auto* mind = who->get_component<game::AICharacterControl>();
        return mind && !mind->fear;
    }

    testing_support::GameScene scene;
};

struct CrossingCase {
    const char* name;
    float start_z;       // where the pedestrian appears
    float goal_z;        // where it walks; a talker that stands for good when equal
    float appear_ahead;  // [Units: m] the car's nose short of the crossing when it appears
    bool yields;         // the car must wait for it
};

class CrossingYieldTest : public RoadSharingTest,
                          public ::testing::WithParamInterface<CrossingCase> {};

// An eastbound car at the lane's speed meets a pedestrian at the spawn
// junction's west crossing; the light there is taken out so only the
// pedestrian can hold the car.
TEST_P(CrossingYieldTest, EastboundCarAtTheSpawnJunction) {
    const CrossingCase& c = GetParam();
    const bool stands = c.goal_z == c.start_z;
    lane("street_34_44").light = {};
    TrafficDriver& car = car_on("street_34_44", 10.0f);  // x = -101
    engine::Handle<GameObject> person;
    bool waited = false;
    float worst = 1e9f;  // nearest the car's nose came to the pedestrian while it was in the lane
    float held_last = 0.0f;
    bool passed = false;
    for (int f = 0; f < static_cast<int>(20.0f / kDelta); ++f) {
        const float nose = car.transform().position().x + kBumper;
        // A walker appears when, without yielding, it and the car would meet
        // in the eastbound lane.
        if (!person && nose > kCrossingNearX - c.appear_ahead) {
            GameObject* made =
                world().instantiate(stands ? "pedestrian_talk_0" : "pedestrian_0",
                                    {kCrossingX, 0.2f, c.start_z}, glm::quat(1, 0, 0, 0));
            ASSERT_NE(made, nullptr);
            person = made->handle();
            frames(2);  // joins the crowd and takes its first target, which this replaces
            if (!stands) {
                ASSERT_TRUE(made->get_component<engine::NavAgent>()->set_destination(
                    {kCrossingX, 0.2f, c.goal_z}));
            }
        }
        frames(1);
        // Waiting at this crossing; past it, the car may meet the walker again
        // at the next one on its way.
        const float now_nose = car.transform().position().x + kBumper;
        if (car.hold() == TrafficDriver::Hold::crossing && now_nose < kCrossingNearX) {
            waited = true;
            held_last = static_cast<float>(f) * kDelta;
        }
        passed = passed || now_nose > kCrossingFarX;
        if (!person) continue;
        const glm::vec3 p = person->transform().position();
        if (std::abs(p.z - kEastboundZ) < 1.5f) worst = std::min(worst, std::abs(p.x - nose));
    }
    EXPECT_TRUE(unhurt(person)) << c.name;
    EXPECT_EQ(waited, c.yields) << c.name;
    if (c.yields) {
        EXPECT_GT(worst, 0.5f) << c.name << ": the car stopped short of the pedestrian";
    }
    if (stands && c.yields) {
        EXPECT_FALSE(passed) << c.name << ": waits as long as it stands there";
        EXPECT_LT(car.target_speed(), 0.2f) << c.name;
    } else {
        EXPECT_TRUE(passed) << c.name << ": went on over the crossing (held until " << held_last
                            << " s)";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Pedestrians, CrossingYieldTest,
    ::testing::Values(
        // Stepping off the kerb on the car's side, and coming from the far side.
        CrossingCase{"from the near kerb", kSouthKerbZ, kNorthKerbZ, 30.0f, true},
        CrossingCase{"from the far kerb", kNorthKerbZ, kSouthKerbZ, 60.0f, true},
        // Standing in the lane: the car waits there as long as it stands.
        CrossingCase{"standing in the lane", kEastboundZ, kEastboundZ, 30.0f, true},
        // Walking away over the far half, and standing on the sidewalk by the crossing.
        CrossingCase{"leaving over the far half", kWestboundZ, kNorthKerbZ, 30.0f, false},
        CrossingCase{"waiting on the kerb", kSouthKerbZ - 0.5f, kSouthKerbZ - 0.5f, 30.0f, false}),
    [](const auto& info) {
        std::string name = info.param.name;
        for (char& ch : name) ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
        return name;
    });

TEST_F(RoadSharingTest, ACarTurningOutOfTheJunctionKeepsClearOfTheCarAtTheEvacuationPoint) {
    GameObject& player = *world().find("car01");
    ASSERT_NEAR(player.transform().position().x, -20.3f, 0.1f);
    // From the north approach, right into the westbound lane past the point:
    // the tightest turn there is, taken from a standstill at the stop line.
    TrafficDriver& car = car_on("turn_45_44_34", 0.0f);
    float nearest = 1e9f;
    for (int f = 0; f < static_cast<int>(10.0f / kDelta); ++f) {
        frames(1);
        nearest = std::min(nearest, gap_between(player.transform(), car.transform()));
    }
    EXPECT_LT(car.transform().position().x, -30.0f) << "drove past the point";
    EXPECT_GT(nearest, 0.6f) << "stayed in its lane beside the car";
}

TEST_F(RoadSharingTest, TheTowWaitsForATrafficCarStandingOnTheEvacuationPoint) {
    GameObject& player = *world().find("car01");
    // The player drives off east and leaves a taken traffic car parked
    // across the evacuation point.
    player.transform().set_position({60.0f, 0.3f, kCentreZ});
    TrafficDriver& parked = car_on("street_34_44", 40.0f);
    parked.parked = true;
    parked.transform().set_position({-18.0f, 0.2f, kCentreZ - 1.0f});
    frames(30);
    auto& tow = *player.get_component<game::evacuation>();
    ASSERT_LE(tow.reloadtime, 1.0f);
    ASSERT_EQ(engine::press_control(world(), "button_evac"), "");
    frames(1);
    EXPECT_GT(player.transform().position().x, 50.0f) << "not put down onto the parked car";
    EXPECT_LE(tow.reloadtime, 1.0f) << "the control stays for another try";

    world().destroy(parked.game_object());
    frames(1);
    ASSERT_EQ(engine::press_control(world(), "button_evac"), "");
    frames(1);
    EXPECT_NEAR(player.transform().position().x, -20.3f, 0.1f);
    EXPECT_GT(tow.reloadtime, 100.0f);
}

}  // namespace
