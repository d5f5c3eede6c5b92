/*
 * Presses the garage's upgrade buttons directly and checks the outcome in the level, the crystal
 * balance, the prompt flag, the click and the car's own settings. Engine, transmission and wheel
 * level n costs n crystals, while a coat of paint costs one. Balance, levels and prompt flag are
 * class-wide, so a test that spends crystals first calls open() and then sets the balance. A press
 * acts at once on those values; the tests run a frame before they read the prompt panel and the
 * labels.
 */
#include <gtest/gtest.h>

#include <glm/glm.hpp>
#include <string>

#include "economy/garage_scene.h"
#include "economy/pref_keys.h"
#include "platform/core/transform.h"

namespace {

using game::menugarage;
using game::money;
using game::rotator_reclam;

class PurchaseButtons : public garage_scene::Fixture {};

// What is already on screen when the button is pressed. The prompt and the watch-video panel
// swallow the press, whereas the exchange panel lets it through.
enum class Block { none, prompt, watch_video, exchange_panel };

TEST_F(PurchaseButtons, EnginePressByBalanceLevelAndPanels) {
    const struct {
        const char* name;
        float crystals;
        float level;
        Block block;
        float want_level, want_crystals;
        // A click is expected even from a press that fails for lack of crystals. The silent cases
        // are the top level and the two blocking panels.
        bool want_prompt, want_click;
    } cases[] = {
        {"no crystals opens the prompt", 0, 0, Block::none, 0, 0, true, true},
        {"one crystal is short of level 2", 1, 1, Block::none, 1, 1, true, true},
        {"level 1 for one crystal", 3, 0, Block::none, 1, 2, false, true},
        {"level 3 for three", 5, 2, Block::none, 3, 2, false, true},
        {"top level is silent", 9, 3, Block::none, 3, 9, false, false},
        {"prompt up is silent", 9, 0, Block::prompt, 0, 9, true, false},
        {"watch-video panel is silent", 9, 0, Block::watch_video, 0, 9, false, false},
        {"an open exchange does not block", 9, 0, Block::exchange_panel, 1, 8, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs a fresh scene and an empty store, or levels bought in the case before
        // would carry over. The level goes into the store before open(), which is how the garage
        // comes to start at it.
        fixture.world().unload_all();
        fixture.prefs().delete_all();
        fixture.prefs().set_float(game::pref_keys::kEngineLevel, c.level);
        open();
        // Set after open(), so that loading the scene cannot replace the case's balance.
        money::crystal1 = c.crystals;
        menugarage::nocoins = c.block == Block::prompt;
        garage().coins_buy = c.block == Block::watch_video;
        garage().exchange = c.block == Block::exchange_panel;
        // This flag is class-wide too. Without the reset, a purchase in an earlier case would
        // leave it true and fail the next silent one.
        rotator_reclam::reclam_on_easy = false;

        garage().button_engine_lvl();
        EXPECT_FLOAT_EQ(menugarage::EngineLvl, c.want_level);
        EXPECT_FLOAT_EQ(money::crystal1, c.want_crystals);
        EXPECT_EQ(menugarage::nocoins, c.want_prompt);
        EXPECT_EQ(clicked(), c.want_click);
        // A purchase shows as a changed level: 0 to 1 in "level 1 for one crystal", but 3 and 3 in
        // "top level is silent", where the flag has to stay false.
        const bool bought = c.want_level != c.level;
        EXPECT_EQ(rotator_reclam::reclam_on_easy, bought);
        if (bought) {
            EXPECT_FLOAT_EQ(car().engine_torque,
                            garage_scene::kTorque[static_cast<int>(c.want_level)]);
        }
    }
}

TEST_F(PurchaseButtons, ThreeCrystalsBuyTwoEngineLevelsThenThePromptOpens) {
    open();
    // Three crystals cover level 1 (3 - 1 = 2) and level 2 (2 - 2 = 0). The third press needs 3
    // with 0 left, so it keeps level and balance and opens the prompt.
    money::crystal1 = 3.0f;
    const struct {
        float level, crystals;
        bool prompt;
    } presses[] = {{1, 2, false}, {2, 0, false}, {2, 0, true}};
    for (const auto& p : presses) {
        garage().button_engine_lvl();
        EXPECT_TRUE(clicked());
        EXPECT_FLOAT_EQ(menugarage::EngineLvl, p.level);
        EXPECT_FLOAT_EQ(money::crystal1, p.crystals);
        EXPECT_EQ(menugarage::nocoins, p.prompt);
        EXPECT_FALSE(garage().action_buy_upgrade);
    }
    fixture.frames(1);
    EXPECT_TRUE(shown("ui_garage/addcoins"));
    EXPECT_EQ(text("engine_lvl_text"), "2");
    // The label gives the price of the next level: at level 2 that is 3.
    EXPECT_EQ(text("engine_price_text"), "3");
}

TEST_F(PurchaseButtons, TransmissionLevelsSetTheTopSpeed) {
    open();
    // Exactly the price of all three levels, 1 + 2 + 3 = 6, so the balance must end at 0.
    money::crystal1 = 6.0f;
    for (int level = 1; level <= 3; ++level) {
        garage().button_trans_lvl();
        EXPECT_FLOAT_EQ(menugarage::TransLvl, static_cast<float>(level));
        EXPECT_FLOAT_EQ(car().max_speed, garage_scene::kSpeed[level]);
    }
    EXPECT_FLOAT_EQ(money::crystal1, 0.0f);
    // Takes up the click left by the purchases, so that the check below sees the fourth press
    // alone.
    clicked();
    garage().button_trans_lvl();
    EXPECT_FALSE(clicked());
    // The balance is 0 here, yet no prompt opens: being at the top level decides before the lack
    // of crystals does.
    EXPECT_FALSE(menugarage::nocoins);
    fixture.frames(1);
    EXPECT_FALSE(shown("ui_garage/trans_tag"));
    EXPECT_EQ(text("trans_lvl_text"), "3");
}

TEST_F(PurchaseButtons, WheelLevelOneShowsOnlyTheSecondSetOnBothCars) {
    open();
    // Pays for both wheel levels, 1 + 2.
    money::crystal1 = 3.0f;
    engine::GameObject* extra_before = car().extra_rear_wheels.at(0).get();
    garage().button_wheel_lvl();
    EXPECT_FLOAT_EQ(menugarage::WheelLvl, 1.0f);
    for (const char* car_root : {"car", "showroom"}) {
        EXPECT_FALSE(shown(std::string(car_root) + "/wheels0")) << car_root;
        EXPECT_TRUE(shown(std::string(car_root) + "/wheels1")) << car_root;
        EXPECT_FALSE(shown(std::string(car_root) + "/wheels2")) << car_root;
    }
    EXPECT_EQ(car().front_left.get(), &find("car/wheels1/fl"));
    EXPECT_EQ(car().rear_right.get(), &find("car/wheels1/rr"));
    EXPECT_EQ(car().extra_rear_wheels.at(0).get(), extra_before) << "a purchase keeps the extras";

    garage().button_wheel_lvl();
    EXPECT_FLOAT_EQ(menugarage::WheelLvl, 2.0f);
    EXPECT_TRUE(shown("car/wheels2"));
    EXPECT_TRUE(shown("showroom/wheels2"));
    EXPECT_FALSE(shown("showroom/wheels1"));
    clicked();
    // Plenty of crystals, so the refusal that follows can come from the top level and not from the
    // balance.
    money::crystal1 = 9.0f;
    garage().button_wheel_lvl();  // the top level
    EXPECT_FALSE(clicked());
    EXPECT_FLOAT_EQ(money::crystal1, 9.0f);
}

TEST_F(PurchaseButtons, ALevelPurchaseLiftsTheShowroomCar) {
    open();
    // Starts below the height a purchase sets. Only y may change, from -23.94 to -23.75; x and z
    // must be kept.
    find("showroom").transform().set_local_position({616.21f, -23.94f, -759.59f});
    money::crystal1 = 1.0f;
    garage().button_engine_lvl();
    const glm::vec3 at = find("showroom").transform().local_position();
    EXPECT_FLOAT_EQ(at.x, 616.21f);
    EXPECT_FLOAT_EQ(at.y, -23.75f);
    EXPECT_FLOAT_EQ(at.z, -759.59f);
}

TEST_F(PurchaseButtons, APurchaseIsInTheStoreAtOnce) {
    open();
    // Three purchases at one crystal each leave 4 - 3 = 1, the balance expected in the store.
    money::crystal1 = 4.0f;
    garage().button_engine_lvl();
    garage().button_wheel_lvl();
    garage().button_color_lvl();
    fixture.reopen_prefs();
    // The fallback of -1 can't be mistaken for a stored level or balance, so an absent key fails
    // the check.
    EXPECT_FLOAT_EQ(fixture.prefs().get_float(game::pref_keys::kEngineLevel, -1), 1.0f);
    EXPECT_FLOAT_EQ(fixture.prefs().get_float(game::pref_keys::kWheelLevel, -1), 1.0f);
    EXPECT_FALSE(fixture.prefs().has_key(game::pref_keys::kTransLevel));
    EXPECT_FLOAT_EQ(fixture.prefs().get_float(game::pref_keys::kCrystal, -1), 1.0f);
}

TEST_F(PurchaseButtons, PaintDrawsANewColourPerCrystalThenOpensThePrompt) {
    open();
    money::crystal1 = 2.0f;
    const glm::vec4 start = garage().car01mat->color;
    garage().button_color_lvl();
    EXPECT_TRUE(clicked());
    const glm::vec4 first = garage().car01mat->color;
    garage().button_color_lvl();
    const glm::vec4 second = garage().car01mat->color;
    EXPECT_NE(first, start);
    EXPECT_NE(second, first);
    for (const glm::vec4& c : {first, second}) {
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(c[i], 0.0f);
            EXPECT_LE(c[i], 1.0f);
        }
        EXPECT_FLOAT_EQ(c.a, 1.0f);
    }
    EXPECT_FLOAT_EQ(money::crystal1, 0.0f);
    EXPECT_FALSE(menugarage::nocoins) << "the last crystal spent opens no prompt in that press";
    EXPECT_TRUE(rotator_reclam::reclam_on_easy);

    garage().button_color_lvl();
    EXPECT_TRUE(menugarage::nocoins);
    // A refused press must leave the paint as the last paid one set it.
    EXPECT_EQ(garage().car01mat->color, second);
    clicked();
    garage().button_color_lvl();  // blocked by the prompt
    EXPECT_FALSE(clicked());
}

TEST_F(PurchaseButtons, RandomColourDrawsRedGreenBlueInOrder) {
    open();
    // Copies the generator before the call, so the copy can repeat the same draws afterwards.
    const engine::Random before = fixture.world().random();
    engine::Random replay = before;
    const glm::vec4 colour = garage().RandomColour();
    // Drawn in separate statements because C++ leaves the order of evaluating constructor
    // arguments in parentheses open; inside the vec4 call the channels could come out swapped.
    const float r = replay.value();
    const float g = replay.value();
    const float b = replay.value();
    EXPECT_EQ(colour, glm::vec4(r, g, b, 1.0f));
}

}  // namespace
