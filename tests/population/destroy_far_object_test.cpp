// The despawner: unseen objects farther than clearDistance from the player
// reference go, every 1.5 s, and give back the counts that took them in.
#include "population/destroy_far_object.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/core/game_object.h"
#include "platform/render/visibility.h"
#include "population/ai_contoller.h"
#include "support/test_world.h"

namespace {

using game::AIContoller;

class DestroyFarObjectTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Headless frames know what the cameras see, as the game's do.
        w.world().phases().join(engine::FramePhase::render, "visibility",
                                [this](float) { engine::cull_frame(w.world()); });
    }
    // A controller with the player at the origin, and a thing `z` metres
    // north, counted in as the traffic system counts what it creates.
    void scene(float z, const std::string& despawner, bool camera_looks = false,
               bool counted = true) {
        w.build(R"({"objects": [
            {"name": "player"},
            {"name": "ai", "components": {"AIContoller": {"playerCamera": "player",
                "currentVehicles": 5, "currentHumans": 5}}},
            {"name": "eye", "euler": [0, )" +
                std::string(camera_looks ? "0" : "180") +
                R"(, 0], "components": {"Camera": {"far_clip": 5000}}},
            {"name": "thing", "position": [0, 0, )" +
                std::to_string(z) + R"(], "components": {"DestroyFarObject": )" + despawner +
                R"(}, "children": [{"name": "body", "components": {
                "MeshFilter": {"shape": "box"}, "MeshRenderer": {"materials": ["concrete"]}}}]}
        ]})");
        ai = AIContoller::manager.get();
        engine::GameObject& thing = *w.world().find("thing");
        const auto* flags = thing.get_component<game::DestroyFarObject>();
        if (counted && flags->human) ai->count_human(thing);
        if (counted && flags->vehicle) ai->count_vehicle(thing);
    }
    bool gone() { return w.world().find("thing") == nullptr; }

    testing_support::TestWorld w;
    AIContoller* ai = nullptr;
};

// One row of the distance table. The player stands at the origin, so z is also the distance that
// gets compared with the limit.
struct DistanceCase {
    const char* name;
    float z;
    bool seen;
    bool removed;
};

class DespawnDistances : public DestroyFarObjectTest,
                         public ::testing::WithParamInterface<DistanceCase> {};

TEST_P(DespawnDistances, RemovesOnlyWhatIsFartherThanTheLimitAndUnseen) {
    const DistanceCase& c = GetParam();
    scene(c.z, R"({"myRoot": "thing", "myBody": "thing/body", "vehicle": true})", c.seen);
    w.run_for(1.6);
    EXPECT_EQ(gone(), c.removed);
    EXPECT_EQ(ai->currentVehicles, c.removed ? 5 : 6);
    EXPECT_EQ(ai->currentHumans, 5);
}

// The first two rows pin the limit from both sides: at exactly 150 the thing stays, at 150.01 it
// goes, so the comparison is strict. The last row is far past the limit and stays because it is
// seen.
INSTANTIATE_TEST_SUITE_P(DestroyFarObject, DespawnDistances,
                         ::testing::Values(DistanceCase{"exactly_150", 150.0f, false, false},
                                           DistanceCase{"just_past", 150.01f, false, true},
                                           DistanceCase{"near", 20.0f, false, false},
                                           DistanceCase{"far_but_seen", 1000.0f, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DestroyFarObjectTest, FirstTestComesOneAndAHalfSecondsAfterTheFirstFrame) {
    scene(500, R"({"myRoot": "thing", "myBody": "thing/body", "human": true})");
    w.run_for(1.45);
    EXPECT_FALSE(gone());
    w.run_for(0.1);
    EXPECT_TRUE(gone());
    EXPECT_EQ(ai->currentHumans, 5);
    EXPECT_EQ(ai->currentVehicles, 5);
}

TEST_F(DestroyFarObjectTest, ATestLaterFindsWhatMovedAway) {
    scene(100, R"({"myRoot": "thing", "myBody": "thing/body", "vehicle": true})");
    // The test at 1.5 s finds the thing at 100 m and keeps it. The next one is due at 3 s, inside
    // the run that ends at 3.5 s.
    w.run_for(2.0);
    ASSERT_FALSE(gone());
    w.world().find("thing")->transform().set_position({0, 0, 300});
    w.run_for(1.5);
    EXPECT_TRUE(gone());
}

struct GiveBackCase {
    const char* name;
    bool counted;  // made by the traffic system, not placed in the scene
    int humans_after, vehicles_after;
};

class GiveBack : public DestroyFarObjectTest, public ::testing::WithParamInterface<GiveBackCase> {
protected:
    // A thing with both flags `z` metres off, the counts at 0 and then taken
    // as the case says.
    void place(float z) {
        scene(z, R"({"myRoot": "thing", "myBody": "thing/body", "human": true, "vehicle": true})",
              false, false);
        ai->currentVehicles = 0;
        ai->currentHumans = 0;
        if (GetParam().counted) {
            ai->count_human(*w.world().find("thing"));
            ai->count_vehicle(*w.world().find("thing"));
        }
    }
};

// Counts at 0 and a far thing with both flags: the traffic system's creation
// gives both counts back; a placed one (the starting pedestrians, Spawner2's
// objects) never took any, so the counts stay at 0 and no cap gains room.
TEST_P(GiveBack, OnlyWhatWasCountedIsGivenBackAndCountsNeverGoBelowZero) {
    const GiveBackCase& c = GetParam();
    place(500);
    w.run_for(1.6);
    EXPECT_TRUE(gone());
    EXPECT_EQ(ai->currentHumans, c.humans_after);
    EXPECT_EQ(ai->currentVehicles, c.vehicles_after);
}

INSTANTIATE_TEST_SUITE_P(DestroyFarObject, GiveBack,
                         ::testing::Values(GiveBackCase{"counted", true, 0, 0},
                                           GiveBackCase{"placed", false, 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// A counted pedestrian killed near the player goes by its own death, not by
// the despawner: its place under the cap comes back once, and a placed one
// still gives nothing back.
TEST_P(GiveBack, WhatGoesAnotherWayGivesItsCountBackOnce) {
    const GiveBackCase& c = GetParam();
    place(20);
    w.run_for(0.5);
    w.world().destroy(*w.world().find("thing"));
    w.run_for(3.5);
    EXPECT_TRUE(gone());
    EXPECT_EQ(ai->currentHumans, c.humans_after);
    EXPECT_EQ(ai->currentVehicles, c.vehicles_after);
}

TEST_F(DestroyFarObjectTest, AFlagWithoutItsCountGivesNothingBack) {
    scene(500, R"({"myRoot": "thing", "myBody": "thing/body", "human": true})", false, false);
    ai->count_vehicle(*w.world().find("thing"));  // counted, but as a car
    w.run_for(1.6);
    EXPECT_TRUE(gone());
    EXPECT_EQ(ai->currentHumans, 5);
    EXPECT_EQ(ai->currentVehicles, 6) << "the despawner is not a car's";
}

TEST_F(DestroyFarObjectTest, TheCountOfTheControllerThatCountedItIsGivenBack) {
    scene(500, R"({"myRoot": "thing", "myBody": "thing/body", "human": true})");
    AIContoller* first = ai;
    ASSERT_EQ(first->currentHumans, 6);
    auto& second_object = w.world().create_object("ai2");
    auto& second = second_object.add_component<AIContoller>();
    second.playerCamera = w.world().find("player")->handle();
    second.player = second.playerCamera;
    ASSERT_EQ(AIContoller::manager.get(), &second);
    w.run_for(1.6);
    EXPECT_TRUE(gone());
    EXPECT_EQ(first->currentHumans, 5);
    EXPECT_EQ(second.currentHumans, 0);
}

TEST_F(DestroyFarObjectTest, TheRootGoesWithTheDespawnerOnItsChild) {
    w.build(R"({"objects": [
        {"name": "player"},
        {"name": "ai", "components": {"AIContoller": {"playerCamera": "player"}}},
        {"name": "car", "position": [0, 0, 400], "children": [
            {"name": "body", "components": {"MeshFilter": {"shape": "box"},
                "MeshRenderer": {"materials": ["concrete"]},
                "DestroyFarObject": {"myRoot": "car", "myBody": "car/body", "vehicle": true}}}]}
    ]})");
    AIContoller::manager->count_vehicle(*w.world().find("car"));
    w.run_for(1.6);
    EXPECT_EQ(w.world().find("car"), nullptr);
    EXPECT_EQ(w.world().find("body"), nullptr);
    EXPECT_EQ(AIContoller::manager->currentVehicles, 0);
}

TEST_F(DestroyFarObjectTest, WithoutAControllerOrPlayerItWaitsAndTriesAgain) {
    // No controller in this world: an earlier test's is gone with its world.
    w.build(R"({"objects": [{"name": "thing", "position": [0, 0, 900],
        "components": {"DestroyFarObject": {"myRoot": "thing", "vehicle": true}}}]})");
    w.run_for(4.0);
    EXPECT_FALSE(gone());
    // A controller without a player reference: still nothing to measure from.
    w.build(R"({"objects": [{"name": "ai", "components": {"AIContoller": {}}}, {"name": "p"}]})");
    w.run_for(2.0);
    EXPECT_FALSE(gone());
    AIContoller::manager->count_vehicle(*w.world().find("thing"));
    AIContoller::manager->playerCamera = w.world().find("p")->handle();
    w.run_for(2.0);
    EXPECT_TRUE(gone()) << "no body set counts as unseen";
    EXPECT_EQ(AIContoller::manager->currentVehicles, 0);
}

}  // namespace
