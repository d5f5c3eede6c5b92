// The garage's purchases through its real controls in the real game scene,
// as the player's taps reach them.
#include <gtest/gtest.h>

#include "economy/menugarage.h"
#include "economy/money.h"
#include "platform/ui/button.h"
#include "support/game_world.h"

namespace {

using game::menugarage;

class GarageControlsTest : public ::testing::Test {
protected:
    // The game scene with `crystals` stored, after its first frames.
    void start(float crystals) { ASSERT_TRUE(scene.start({{"crystal_save", crystals}}, 3)); }
    void frames(int n) { scene.frames(n); }
    // Presses a control and lets the frame that follows run.
    std::string press(const char* name) { return scene.press(name); }
    bool prompt_up() {
        engine::GameObject* prompt = scene.world().find("panel_addcoins");
        return prompt && prompt->active_in_hierarchy();
    }

    testing_support::GameScene scene;
};

TEST_F(GarageControlsTest, NoCrystalsOpensThePromptAndBackWaitsForNo) {
    start(0.0f);
    EXPECT_EQ(press("button_engine_lvl"), "");
    EXPECT_TRUE(prompt_up());
    EXPECT_EQ(menugarage::EngineLvl, 0.0f);

    EXPECT_EQ(press("button_back"), "") << "the control is there, the garage refuses it";
    EXPECT_TRUE(scene.world().find("Garage")->get_component<menugarage>()->garage);
    EXPECT_EQ(press("button_addcoins_no"), "");
    EXPECT_FALSE(prompt_up());
    EXPECT_EQ(press("button_back"), "");
    EXPECT_FALSE(scene.world().find("Garage")->get_component<menugarage>()->garage);
}

TEST_F(GarageControlsTest, ThreeCrystalsBuyTwoEngineLevelsThenThePromptOpens) {
    start(3.0f);
    EXPECT_EQ(press("button_engine_lvl"), "");
    EXPECT_EQ(menugarage::EngineLvl, 1.0f);
    EXPECT_EQ(press("button_engine_lvl"), "");
    EXPECT_EQ(menugarage::EngineLvl, 2.0f);
    EXPECT_EQ(game::money::crystal1, 0.0f);
    EXPECT_FALSE(prompt_up());
    EXPECT_EQ(press("button_engine_lvl"), "");
    EXPECT_TRUE(prompt_up());
    EXPECT_EQ(menugarage::EngineLvl, 2.0f);

    // On disk once written: a fresh store reads the level and the balance.
    scene.session().prefs().flush();
    engine::PrefStore reopened(scene.data_dir());
    EXPECT_EQ(reopened.get_float("EngineLVL"), 2.0f);
    EXPECT_EQ(reopened.get_float("crystal_save"), 0.0f);
}

}  // namespace
