// The registry of class-wide values: a reset writes back what each value's
// definition gave it, whichever file registered it, and a group reset leaves
// the other groups alone.
#include "platform/core/shared_values.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "ads/rotator_reclam.h"
#include "app/runner/game_session.h"
#include "control/game_control.h"
#include "economy/menugarage.h"
#include "economy/money.h"
#include "shared/value_groups.h"
#include "support/test_world.h"
#include "vehicle/car_live.h"

namespace {

using engine::SharedValues;
using game::car_live;
using game::GameControl;
using game::menugarage;
using game::money;
using game::rotator_reclam;

// A value of this file's own, in a group nothing in the game resets.
int local_count = 7;
const engine::SharedValue local_count_value(local_count, "local_count", "local");

// Everything a test here scribbles over, written away from its start.
void scribble() {
    local_count = 99;
    car_live::health = 12.5f;
    money::money1 = 4321.0f;
    money::crystal1 = 17.0f;
    menugarage::EngineLvl = 3.0f;
    menugarage::killed_zombies = 14.0f;
    menugarage::nocoins = true;
    GameControl::accelFwd = 1.0f;
    GameControl::driving = true;
    rotator_reclam::reclam_on_easy = true;
}

class SharedValuesTest : public ::testing::Test {
protected:
    void TearDown() override { SharedValues::reset_all(); }
};

TEST_F(SharedValuesTest, ResetAllWritesBackEveryStartingValue) {
    scribble();
    SharedValues::reset_all();
    EXPECT_EQ(local_count, 7);
    EXPECT_EQ(car_live::health, car_live::kFullLife);
    EXPECT_EQ(money::money1, 900.0f);
    EXPECT_EQ(money::crystal1, 0.0f);
    EXPECT_EQ(menugarage::EngineLvl, 0.0f);
    EXPECT_EQ(menugarage::killed_zombies, 0.0f);
    EXPECT_FALSE(menugarage::nocoins);
    EXPECT_EQ(GameControl::accelFwd, 0.0f);
    EXPECT_FALSE(GameControl::driving);
    EXPECT_FALSE(rotator_reclam::reclam_on_easy);
}

TEST_F(SharedValuesTest, AResetForgetsTheManagerAHubRegistered) {
    testing_support::TestWorld t;
    t.build(R"({"objects": [{"name": "hub", "components": {"GameControl": {}}}]})");
    ASSERT_NE(GameControl::manager.get(), nullptr);
    SharedValues::reset_all();
    EXPECT_EQ(GameControl::manager.get(), nullptr)
        << "a hub of an earlier world must not stay the manager of the next";
}

TEST_F(SharedValuesTest, AGroupResetLeavesTheOtherGroups) {
    struct Case {
        const char* group;
        bool progress_reset;  // life, balances, levels, kill count
        bool session_reset;   // relay, prompt flag, ad requests
        bool local_reset;
    };
    const Case cases[] = {
        {game::value_group::kProgress, true, false, false},
        {game::value_group::kSession, false, true, false},
        {"local", false, false, true},
        {"no such group", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.group);
        scribble();
        SharedValues::reset_group(c.group);
        EXPECT_EQ(car_live::health == car_live::kFullLife, c.progress_reset);
        EXPECT_EQ(money::money1 == 900.0f, c.progress_reset);
        EXPECT_EQ(money::crystal1 == 0.0f, c.progress_reset);
        EXPECT_EQ(menugarage::EngineLvl == 0.0f, c.progress_reset);
        EXPECT_EQ(menugarage::killed_zombies == 0.0f, c.progress_reset);
        EXPECT_EQ(!menugarage::nocoins, c.session_reset);
        EXPECT_EQ(GameControl::accelFwd == 0.0f, c.session_reset);
        EXPECT_EQ(!GameControl::driving, c.session_reset);
        EXPECT_EQ(!rotator_reclam::reclam_on_easy, c.session_reset);
        EXPECT_EQ(local_count == 7, c.local_reset);
    }
}

// Tests run many sessions in one process: what one left behind is no part
// of the next.
TEST_F(SharedValuesTest, ANewSessionStartsThemAllOver) {
    scribble();
    testing_support::TempDir data;
    game::GameSession::Config config;
    config.data_dir = data.path();
    config.content_dir = GAME_CONTENT_DIR;
    const game::GameSession session(config);
    EXPECT_EQ(local_count, 7);
    EXPECT_EQ(car_live::health, car_live::kFullLife);
    EXPECT_EQ(money::money1, 900.0f);
    EXPECT_FALSE(menugarage::nocoins);
    EXPECT_EQ(GameControl::accelFwd, 0.0f);
    EXPECT_FALSE(rotator_reclam::reclam_on_easy);
}

// State dumps show each class's class-wide values; every one of them must
// start over with the others, and the registry holds nothing else of the game.
TEST_F(SharedValuesTest, TheRegistryHoldsExactlyTheCatalogsClassWideValues) {
    testing_support::TestWorld t;
    std::multiset<std::string> registered;
    for (const SharedValues::Entry& entry : SharedValues::entries()) {
        if (entry.name != "local_count") registered.insert(entry.name);
    }
    std::multiset<std::string> shown;
    for (const auto& info : t.registry().classes()) {
        for (const engine::ClassValueInfo& value : info->class_values)
            shown.insert(info->name + "::" + value.name);
    }
    EXPECT_EQ(registered, shown);
    EXPECT_EQ(shown.count("car_live::health"), 1u);
}

}  // namespace
