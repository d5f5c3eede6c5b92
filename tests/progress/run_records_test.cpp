// The run's records in the real game scene: what the game-over summary names
// as the end of the run, whose knock-downs count, and the texts the summary
// and the garage write numbers with.

#include "progress/run_records.h"

#include <gtest/gtest.h>

#include <cmath>
#include <glm/glm.hpp>
#include <limits>
#include <string>

#include "control/player_on_foot.h"
#include "economy/moneta.h"
#include "economy/money.h"
#include "economy/pref_keys.h"
#include "platform/core/game_object.h"
#include "platform/physics/rigidbody.h"
#include "platform/prefs/pref_store.h"
#include "platform/traffic/traffic_driver.h"
#include "platform/ui/ui_components.h"
#include "progress/records.h"
#include "shared/run_events.h"
#include "support/game_world.h"
#include "vehicle/car_live.h"

namespace {

using game::car_live;
using game::RunRecords;

// Each test gets its own game scene with a run already under way. The records are read through the
// class as RunRecords::records, while the figures of the current run come from the component that
// keeper points to.
class RunRecordsTest : public ::testing::Test {
protected:
    // A fatal failure here makes GoogleTest skip the test body, so the tests may use keeper
    // without a null check. The press must come after the scene has started, as it is what sets
    // the run going.
    void SetUp() override {
        ASSERT_TRUE(scene.start());
        scene.frames(3);
        ASSERT_EQ(scene.press("button_back"), "");  // DRIVE: a run with full life
        keeper = scene.at("Records")->get_component<RunRecords>();
        ASSERT_NE(keeper, nullptr);
        ASSERT_TRUE(keeper->running);
    }
    engine::GameObject& car() { return *scene.at("car01"); }
    std::string text(const std::string& path) {
        return scene.at(path)->get_component<engine::UIText>()->text;
    }
    bool game_over() { return scene.at("Canvas/gameover")->active_self(); }

    testing_support::GameScene scene;
    // Borrowed from the scene, which owns the component. It goes stale once the scene is reloaded,
    // so a test that reloads must look the component up again.
    RunRecords* keeper = nullptr;
};

// One way to lose the last life: where the car is put and how it moves, then the loss and the
// summary line expected from it.
struct Ending {
    const char* name;
    glm::vec3 position;
    float yaw;           // [Units: degrees]
    glm::vec3 velocity;  // [Units: m/s]
    car_live::Loss loss;
    const char* cause;
};

// A car already down to 5 life, put where the last loss happens.
const Ending kEndings[] = {
    // Dropped onto the pond: the water takes what is left, the bed's bump nothing.
    {"pond",
     {55.0f, 1.0f, -1390.0f},
     0.0f,
     {0.0f, 0.0f, 0.0f},
     car_live::Loss::water,
     "IN THE WATER"},
    // Down the main street into the wall round the city at 90 km/h.
    {"wall",
     {470.0f, 0.8f, -1327.8f},
     90.0f,
     {25.0f, 0.0f, 0.0f},
     car_live::Loss::crash,
     "CRASHED"},
};

// Both endings share one scene, so the second begins on the first one's game-over screen and has
// to press RESTART before it can set up its own. This also shows that a restart clears the old
// cause: the wall must read CRASHED after the pond.
TEST_F(RunRecordsTest, TheSummaryNamesWhatTookTheLastLife) {
    for (const Ending& e : kEndings) {
        SCOPED_TRACE(e.name);
        if (game_over()) {
            ASSERT_EQ(scene.press("button_restart"), "");
            ASSERT_FALSE(keeper->over);
        }
        // With 5 life left, the first serious loss ends the run, so the cause can only be the one
        // the row sets up.
        car_live::health = 5.0f;
        car().transform().set_position(e.position);
        car().transform().set_euler({0.0f, e.yaw, 0.0f});
        // Both velocities are overwritten because the car may still be moving or spinning from the
        // previous ending. For the wall, 25 m/s is 25 * 3.6 = 90 km/h along +X, which is where a
        // yaw of 90 degrees points the car.
        auto* body = car().get_component<engine::Rigidbody>();
        body->set_velocity(e.velocity);
        body->set_angular_velocity(glm::vec3(0.0f));
        ASSERT_TRUE(scene.run_until([&] { return game_over(); }, 4.0)) << car_live::health;
        scene.frames(1);
        EXPECT_TRUE(keeper->over);
        EXPECT_EQ(car().get_component<car_live>()->last_loss(), e.loss);
        EXPECT_EQ(text("Canvas/gameover/summary/cause_text"), e.cause);
    }
}

// The event is raised directly, without any collision, so the count depends only on who was hit,
// by which car and when. It should go 0 for the traffic car, 1 for the first pedestrian told
// twice, 2 for the second, and 3 once the first may count again.
TEST_F(RunRecordsTest, OnlyTheCarThePlayerDrivesKnocksDownForTheRecord) {
    engine::World& world = scene.world();
    const glm::quat facing(1.0f, 0.0f, 0.0f, 0.0f);
    engine::GameObject* first = world.instantiate("pedestrian_talk_0", {20, 0.1f, -1320}, facing);
    engine::GameObject* second = world.instantiate("pedestrian_talk_0", {30, 0.1f, -1320}, facing);
    engine::GameObject* traffic = world.instantiate("traffic_car", {40, 0.5f, -1320}, facing);
    ASSERT_TRUE(first && second && traffic);
    scene.frames(1);

    game::run_events::knocked_down(*first, *traffic);
    EXPECT_EQ(RunRecords::records.pedestrians, 0.0f) << "a traffic car's knock is not the player's";
    // No time has passed since the traffic car's knock on the same pedestrian, so this also proves
    // that a knock that does not count leaves the player's next one countable.
    game::run_events::knocked_down(*first, car());
    game::run_events::knocked_down(*first, car());  // the same fall, told twice
    EXPECT_EQ(RunRecords::records.pedestrians, 1.0f);
    game::run_events::knocked_down(*second, car());
    EXPECT_EQ(RunRecords::records.pedestrians, 2.0f);
    // A condition that is never true turns run_until into a plain wait, here just past the time in
    // which a repeated knock counts as the same fall.
    scene.run_until([] { return false; }, RunRecords::kSameKnock + 0.1);
    game::run_events::knocked_down(*first, car());  // up again and knocked down again
    EXPECT_EQ(RunRecords::records.pedestrians, 3.0f);
}

TEST_F(RunRecordsTest, APickupCountsAtOnceAndReachesTheStoreOnEnteringTheGarage) {
    const game::moneta* coin = nullptr;
    for (const engine::Transform* t : scene.at("Pickups")->transform().children()) {
        const auto* pickup = t->game_object().get_component<game::moneta>();
        // Children without a moneta, those that pay no money and those already destroyed are
        // passed over, since driving onto them could not raise the coin count.
        if (pickup && pickup->money_change && !t->game_object().destroyed()) {
            coin = pickup;
            break;
        }
    }
    ASSERT_NE(coin, nullptr) << "the city holds money pickups";
    // Taken before the car touches the pickup, so that the difference later is exactly what the
    // pickup paid.
    const float before = game::money::money1;
    car().transform().set_position(coin->transform().position() + glm::vec3(0.0f, 0.6f, 0.0f));
    car().get_component<engine::Rigidbody>()->set_velocity(glm::vec3(0.0f));
    ASSERT_TRUE(scene.run_until([] { return RunRecords::records.coins > 0.0f; }, 1.0));
    EXPECT_EQ(RunRecords::records.coins, 1.0f);
    EXPECT_GT(keeper->run_money, 0.0f);
    EXPECT_FLOAT_EQ(keeper->run_money, game::money::money1 - before) << "the run has what it paid";

    engine::PrefStore& store = scene.world().prefs();
    // The count is already 1 in memory while the store has no key. Entering the garage is what
    // writes it, so this check must stay ahead of the press.
    EXPECT_FALSE(store.has_key(game::pref_keys::kRecordCoins)) << "not a write per event";
    ASSERT_EQ(scene.press("button_garage_enter"), "");
    EXPECT_EQ(store.get_float(game::pref_keys::kRecordCoins), 1.0f);
}

// The figures are noted after getting out, so earlier driving does not matter. 120 frames at 60 a
// second make the 2 s by which the run's time must grow, while both distances stay put.
TEST_F(RunRecordsTest, WalkingAddsNoDistanceButTheRunsTimeGoesOn) {
    ASSERT_EQ(scene.press("GetOutVehicle"), "");
    const auto* walking = scene.at("GameControl")->get_component<game::PlayerOnFoot>();
    ASSERT_TRUE(walking->on_foot);
    const glm::vec3 from = walking->walker->transform().position();
    const float distance = RunRecords::records.distance;
    const float run_distance = keeper->run_distance;
    const float time = keeper->run_time;
    scene.input().set_axis("Vertical", 1.0f);
    scene.frames(120);
    scene.input().set_axis("Vertical", 0.0f);
    EXPECT_GT(glm::length(walking->walker->transform().position() - from), 1.0f) << "it walked";
    EXPECT_NEAR(RunRecords::records.distance, distance, 0.01f);
    EXPECT_NEAR(keeper->run_distance, run_distance, 0.01f);
    EXPECT_NEAR(keeper->run_time, time + 2.0f, 0.05f);
}

TEST_F(RunRecordsTest, ATakenTrafficCarDrivesForTheRecordsToo) {
    ASSERT_EQ(scene.press("GetOutVehicle"), "");
    scene.run_until([] { return false; }, 3.1);  // the lockout
    // A traffic car standing to the right of the player's car, the walker beside it.
    const engine::Transform& own = car().transform();
    // The car stands 8 m to the right and the walker at 5.6 m, which leaves 2.4 m to this car and
    // 5.6 m to the player's own, so the traffic car is the nearer one to get into.
    engine::GameObject* taken = scene.world().instantiate(
        "traffic_car", own.position() + own.right() * 8.0f, own.rotation());
    ASSERT_NE(taken, nullptr);
    taken->get_component<engine::TrafficDriver>()->parked = true;
    scene.at("player")->transform().set_position(own.position() + own.right() * 5.6f);
    scene.frames(60);
    ASSERT_EQ(scene.press("GetInVehicle"), "");
    ASSERT_EQ(scene.at("GameControl")->get_component<game::PlayerOnFoot>()->taken(),
              taken->get_component<engine::TrafficDriver>());

    // The record may already hold metres from the player's own car, so only the growth from here
    // on is compared.
    const float distance = RunRecords::records.distance;
    const glm::vec3 from = taken->transform().position();
    scene.input().set_axis("Vertical", 1.0f);
    scene.frames(150);
    scene.input().set_axis("Vertical", 0.0f);
    // This is the straight line between start and end. It can stand for the distance driven
    // because no steering is applied, and the 5% margin allows 1 m in 20.
    const float moved = glm::length(taken->transform().position() - from);
    ASSERT_GT(moved, 5.0f) << "the taken car drove off";
    EXPECT_NEAR(RunRecords::records.distance - distance, moved, 0.05f * moved);
    EXPECT_GT(RunRecords::records.top_speed, 10.0f);
}

TEST_F(RunRecordsTest, AReloadedSceneKeepsWhatWasDrivenSinceTheLastSave) {
    auto* body = car().get_component<engine::Rigidbody>();
    body->set_velocity(car().transform().forward() * 15.0f);
    scene.frames(60);
    const float driven = RunRecords::records.distance;
    ASSERT_GT(driven, 5.0f);
    // Without this check the test would prove little: the distance could have come back from the
    // store instead of surviving the reload in memory.
    ASSERT_FALSE(scene.world().prefs().has_key(game::pref_keys::kRecordDistance))
        << "not saved yet";

    scene.input().press_key(engine::Key::R);
    scene.frames(3);
    scene.input().release_key(engine::Key::R);
    // Looked up afresh, because the reload replaced the scene that keeper pointed into. The
    // distance is then compared with "at least", as the car may roll on for a moment before the
    // reload.
    RunRecords* reloaded = scene.at("Records")->get_component<RunRecords>();
    ASSERT_FALSE(reloaded->running) << "a new scene, opened in the garage";
    EXPECT_GE(RunRecords::records.distance, driven);
}

// Metres are rounded before the unit is chosen, so 999.6 becomes 1.0 km and not 1000 m, while
// 999.4 stays 999 m. Negative and NaN input both read as zero.
TEST(RecordTexts, DistancesAndDurations) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        float metres;
        const char* text;
    } distances[] = {{0.0f, "0 m"},        {-5.0f, "0 m"},     {nan, "0 m"},
                     {999.4f, "999 m"},    {999.6f, "1.0 km"}, {1049.0f, "1.0 km"},
                     {12345.0f, "12.3 km"}};
    for (const auto& d : distances) EXPECT_EQ(game::distance_text(d.metres), d.text) << d.metres;
    // Durations are cut to whole seconds, not rounded: 59.99 stays 0:59. Hours appear only when
    // there are some, and the minutes are then padded: 3723 = 3600 + 2 * 60 + 3 gives 1:02:03.
    const struct {
        float seconds;
        const char* text;
    } durations[] = {{0.0f, "0:00"},  {-1.0f, "0:00"},   {nan, "0:00"},      {59.99f, "0:59"},
                     {60.0f, "1:00"}, {754.0f, "12:34"}, {3599.9f, "59:59"}, {3723.0f, "1:02:03"}};
    for (const auto& d : durations) EXPECT_EQ(game::duration_text(d.seconds), d.text) << d.seconds;
}

}  // namespace
