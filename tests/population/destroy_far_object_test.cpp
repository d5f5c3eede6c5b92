// The despawner: unseen objects farther than clearDistance from the player
// reference go, every 1.5 s, and take their counts down with them.
#include "population/destroy_far_object.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/core/game_object.h"
#include "platform/render/visibility.h"
#include "population/ai_contoller.h"
#include "support/test_world.h"

namespace {

using game::AIContoller;

// Frames here also run the visibility pass, because the despawner's decision depends on what a
// camera sees as well as on distance.
class DestroyFarObjectTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Headless frames know what the cameras see, as the game's do.
        w.world().phases().join(engine::FramePhase::render, "visibility",
                                [this](float) { engine::cull_frame(w.world()); });
    }
    // A controller with the player at the origin, and a thing `z` metres north.
    void scene(float z, const std::string& despawner, bool camera_looks = false) {
        // The thing lies along +z, so an eye turned by 180 degrees looks away from it. The far
        // clip of 5000 keeps a thing at 1000 m in view when the eye does look. Both counts start
        // at 5, so a drop by one shows which of them was lowered.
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
        // A plain pointer into the world: it holds as long as the controller's object exists, and
        // the tests using it remove only the thing.
        ai = AIContoller::manager.get();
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
    // Long enough for the test at 1.5 s and too short for a second one at 3 s.
    w.run_for(1.6);
    EXPECT_EQ(gone(), c.removed);
    EXPECT_EQ(ai->currentVehicles, c.removed ? 4 : 5);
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
    // The two runs bracket the beat: 1.45 s is just before it and 1.55 s just after.
    w.run_for(1.45);
    EXPECT_FALSE(gone());
    w.run_for(0.1);
    EXPECT_TRUE(gone());
    EXPECT_EQ(ai->currentHumans, 4);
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

TEST_F(DestroyFarObjectTest, BothFlagsLowerBothCountsAndCountsMayGoBelowZero) {
    scene(500, R"({"myRoot": "thing", "myBody": "thing/body", "human": true, "vehicle": true})");
    // Starting from zero shows that the counts are not clamped: one removal takes each of them to
    // -1.
    ai->currentVehicles = 0;
    ai->currentHumans = 0;
    w.run_for(1.6);
    EXPECT_TRUE(gone());
    EXPECT_EQ(ai->currentVehicles, -1);
    EXPECT_EQ(ai->currentHumans, -1);
}

TEST_F(DestroyFarObjectTest, TheRootGoesWithTheDespawnerOnItsChild) {
    // The despawner sits on the body while myRoot names the car, so the removal has to start above
    // the component's own object and take the body along as a child.
    w.build(R"({"objects": [
        {"name": "player"},
        {"name": "ai", "components": {"AIContoller": {"playerCamera": "player"}}},
        {"name": "car", "position": [0, 0, 400], "children": [
            {"name": "body", "components": {"MeshFilter": {"shape": "box"},
                "MeshRenderer": {"materials": ["concrete"]},
                "DestroyFarObject": {"myRoot": "car", "myBody": "car/body", "vehicle": true}}}]}
    ]})");
    w.run_for(1.6);
    EXPECT_EQ(w.world().find("car"), nullptr);
    EXPECT_EQ(w.world().find("body"), nullptr);
    EXPECT_EQ(AIContoller::manager->currentVehicles, -1);
}

TEST_F(DestroyFarObjectTest, WithoutAControllerOrPlayerItWaitsAndTriesAgain) {
    // No controller in this world: an earlier test's is gone with its world.
    w.build(R"({"objects": [{"name": "thing", "position": [0, 0, 900],
        "components": {"DestroyFarObject": {"myRoot": "thing", "vehicle": true}}}]})");
    // Several beats pass without a controller. They must leave the timer running, since the
    // removal at the end relies on the same component.
    w.run_for(4.0);
    EXPECT_FALSE(gone());
    // A controller without a player reference: still nothing to measure from.
    w.build(R"({"objects": [{"name": "ai", "components": {"AIContoller": {}}}, {"name": "p"}]})");
    w.run_for(2.0);
    EXPECT_FALSE(gone());
    // The distance is measured from the player reference, which the controller copies from
    // playerCamera on its own half-second beat, so the run after this leaves time for both timers.
    AIContoller::manager->playerCamera = w.world().find("p")->handle();
    w.run_for(2.0);
    EXPECT_TRUE(gone()) << "no body set counts as unseen";
    EXPECT_EQ(AIContoller::manager->currentVehicles, -1);
}

}  // namespace
