/*
 * Drives the garage screen through its button methods and checks what reaches the world: labels,
 * panels, the car, the camera and the stored balances. The GarageScreen tests build the scene with
 * open(), and stored levels and kill counts must be written before that call to take effect. A
 * button call changes state at once, while many visible results appear only after fixture.frames()
 * runs a frame, so the order of calls and frames is part of what is tested. Balances and some
 * prompt and ad flags are static members, so tests set them directly.
 */
#include <gtest/gtest.h>

#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "economy/garage_scene.h"
#include "economy/pref_keys.h"
#include "platform/core/transform.h"

namespace {

using game::menugarage;
using game::money;
using game::rotator_reclam;

// Compares axis by axis to within 0.001, so a failure names the axis. Floats near 760 lie about
// 0.00006 apart, which leaves room for several rounding steps.
void expect_near(const glm::vec3& got, const glm::vec3& want) {
    EXPECT_NEAR(got.x, want.x, 1e-3f);
    EXPECT_NEAR(got.y, want.y, 1e-3f);
    EXPECT_NEAR(got.z, want.z, 1e-3f);
}

TEST(GarageNumberText, WritesGeneralFormatWithoutPointForWholeNumbers) {
    const struct {
        float value;
        const char* text;
    } cases[] = {
        {900.0f, "900"},   {0.5f, "0.5"},       {1234567.0f, "1234567"}, {0.0f, "0"},
        {123.7f, "123.7"}, {99999.0f, "99999"}, {-3.0f, "-3"},
    };
    for (const auto& c : cases) EXPECT_EQ(game::garage_number_text(c.value), c.text) << c.value;
}

// Adds nothing to the shared fixture; it gives the tests below their suite name.
class GarageScreen : public garage_scene::Fixture {};

// No preference is written before open(), so these checks fix what missing keys lead to: level 0
// in the three rows and a kill count of 0.
TEST_F(GarageScreen, FreshStoreOpensTheGarageAtLevelZero) {
    open();
    menugarage& g = garage();
    EXPECT_TRUE(g.garage);
    EXPECT_TRUE(g.first_no_ads);
    EXPECT_TRUE(g.turn_target_camera_garage);
    EXPECT_EQ(camera().culling_mask, menugarage::kGarageLayers);
    // Damping is 1 inside the garage and 3 while driving; the exit test checks the other value.
    EXPECT_FLOAT_EQ(find("Main Camera").get_component<engine::FollowCamera>()->rotation_damping,
                    1.0f);
    expect_near(find("showroom").transform().local_position(), {616.21f, -23.94f, -759.59f});
    EXPECT_NE(fixture.world().find("blackout"), nullptr) << "the fade overlay is placed";

    EXPECT_EQ(text("killmeter_text"), "  Zombie killed: 0");
    // The stem builds each object name: "engine" gives engine_price_text, engine_lvl_text and
    // ui_garage/engine_tag.
    for (const char* row : {"engine", "trans", "wheel"}) {
        EXPECT_EQ(text(std::string(row) + "_price_text"), "1") << row;
        EXPECT_EQ(text(std::string(row) + "_lvl_text"), "0") << row;
        EXPECT_TRUE(shown(std::string("ui_garage/") + row + "_tag")) << row;
    }
    EXPECT_EQ(text("color_price_text"), "1");

    EXPECT_TRUE(shown("day_light"));
    EXPECT_TRUE(shown("garage_light"));
    EXPECT_TRUE(shown("ui_garage"));
    EXPECT_FALSE(shown("ui_game"));
    EXPECT_FALSE(shown("mobile"));
    for (const char* panel : {"addcoins", "watchvideo", "exchange"}) {
        EXPECT_FALSE(shown(std::string("ui_garage/") + panel)) << panel;
    }
    // The car must not answer the controls while the garage is up; button_back() hands them over.
    EXPECT_FALSE(car().control);
    EXPECT_FALSE(car().use_on_screen_controls);
    EXPECT_EQ(cam().target.get(), &find("showroom/frame"));
    EXPECT_EQ(cam().cameraChangeCount, game::CamManager::kFollowView);
    EXPECT_FLOAT_EQ(cam().dist, 6.0f);
    // Level 0 applied: level-0 tuning and wheel set 0 on both cars.
    EXPECT_FLOAT_EQ(car().engine_torque, garage_scene::kTorque[0]);
    EXPECT_FLOAT_EQ(car().max_speed, garage_scene::kSpeed[0]);
    EXPECT_TRUE(shown("car/wheels0"));
    EXPECT_FALSE(shown("car/wheels1"));
    EXPECT_FALSE(shown("showroom/wheels2"));
}

// The three levels act independently: in the first case engine 1 selects kTorque[1] while trans 2
// selects kSpeed[2]. Levels without a matching entry, such as 1.5 or 7, expect 1.0 and 2.0 instead
// of a table value.
TEST_F(GarageScreen, StoredLevelsReachTheCarAndTheLabels) {
    const struct {
        float engine, trans, wheel;
        float torque, speed;
        int wheel_set;  // -1: the wheels stay as the scene has them
        const char* engine_label;
        // Visible below engine level 3 and hidden at 3, as the second case shows.
        bool engine_tag;
    } cases[] = {
        {1, 2, 1, garage_scene::kTorque[1], garage_scene::kSpeed[2], 1, "1", true},
        {3, 3, 2, garage_scene::kTorque[3], garage_scene::kSpeed[3], 2, "3", false},
        // A level that is no whole number leaves its row alone.
        {1.5f, 0, 0, 1.0f, garage_scene::kSpeed[0], 0, "untouched", true},
        {0, 7, 4, garage_scene::kTorque[0], 2.0f, -1, "0", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.engine);
        // Empties the world so that open() builds a new garage, which then reads the levels
        // written just below.
        fixture.world().unload_all();
        fixture.prefs().set_float(game::pref_keys::kEngineLevel, c.engine);
        fixture.prefs().set_float(game::pref_keys::kTransLevel, c.trans);
        fixture.prefs().set_float(game::pref_keys::kWheelLevel, c.wheel);
        open();
        EXPECT_FLOAT_EQ(car().engine_torque, c.torque);
        EXPECT_FLOAT_EQ(car().max_speed, c.speed);
        EXPECT_EQ(text("engine_lvl_text"), c.engine_label);
        EXPECT_EQ(shown("ui_garage/engine_tag"), c.engine_tag);
        // With wheel_set 2 this expects sets 0 and 1 hidden and set 2 shown, on the driven car and
        // the showroom copy alike. A value of -1 ends the loop before its first pass.
        for (int n = 0; n < 3 && c.wheel_set >= 0; ++n) {
            const std::string set = "wheels" + std::to_string(n);
            EXPECT_EQ(shown("car/" + set), n == c.wheel_set) << set;
            EXPECT_EQ(shown("showroom/" + set), n == c.wheel_set) << set;
        }
        if (c.wheel_set >= 0) {
            const std::string set = "car/wheels" + std::to_string(c.wheel_set);
            // Showing another set is not enough: the car's wheel references must point into that
            // set too.
            EXPECT_EQ(car().rear_left.get(), &find(set + "/rl"));
            // Asserted, not expected, because indexing an empty vector on the next line would be
            // undefined.
            ASSERT_EQ(car().extra_rear_wheels.size(), 1u);
            EXPECT_EQ(car().extra_rear_wheels[0].get(), &find(set + "/extra"));
        }
    }
}

TEST_F(GarageScreen, LabelsShowBalancesRoundedDownAndTheKillMeter) {
    fixture.prefs().set_float(game::pref_keys::kKilledZombies, 12.0f);
    open();
    // Changed after open(), so the frame itself has to notice the new balances. Rounding to
    // nearest would turn 123.7 into 124 and fail.
    money::money1 = 123.7f;
    money::crystal1 = 4.0f;
    fixture.frames(1);
    EXPECT_EQ(text("money_text"), "123");
    EXPECT_EQ(text("money_menu_text"), "x 123");
    EXPECT_EQ(text("crystal_text"), "4");
    EXPECT_EQ(text("crystal_menu_text"), "x 4");
    EXPECT_EQ(text("killmeter_text"), "  Zombie killed: 12");

    // Written again only when a value changes, but then every label at once.
    fixture.frames(3);
    EXPECT_EQ(text("money_text"), "123");
    money::money1 = 124.2f;
    fixture.frames(1);
    EXPECT_EQ(text("money_text"), "124");
    EXPECT_EQ(text("money_menu_text"), "x 124");
    money::crystal1 = 5.0f;
    fixture.frames(1);
    EXPECT_EQ(text("crystal_menu_text"), "x 5");
    // Set on the component and not in the prefs, so the label must follow the live field.
    garage().killed_zombies = 13.0f;
    fixture.frames(1);
    EXPECT_EQ(text("killmeter_text"), "  Zombie killed: 13");
}

TEST_F(GarageScreen, ViewButtonsSwingThePivotAndHideBehindPanels) {
    open();
    expect_near(find("pivot").transform().position(), {612.59f, -24.67f, -757.19f});
    // The opening view is the leftmost, so there is no left arrow; one step right reaches the
    // other end and the arrows swap.
    EXPECT_FALSE(shown("ui_garage/left"));
    EXPECT_TRUE(shown("ui_garage/right"));

    garage().button_turn_cam_right();
    EXPECT_TRUE(clicked());
    fixture.frames(1);
    expect_near(find("pivot").transform().position(), {611.0f, -25.31f, -760.14f});
    // Compares where the forward axis lands, since q and -q are the same rotation but differ as
    // numbers.
    expect_near(find("pivot").transform().rotation() * glm::vec3(0, 0, 1),
                engine::quat_from_euler({9.0f, -97.92f, 0.0f}) * glm::vec3(0, 0, 1));
    EXPECT_TRUE(shown("ui_garage/left"));
    EXPECT_FALSE(shown("ui_garage/right"));

    garage().button_exchange_open();
    fixture.frames(1);
    EXPECT_FALSE(shown("ui_garage/left"));
    EXPECT_FALSE(shown("ui_garage/right"));
}

TEST_F(GarageScreen, FirstExitAsksForNoAdLaterExitsDo) {
    open();
    const std::vector<bool> hard_after_exit = {false, true, true};
    for (bool want_hard : hard_after_exit) {
        // Cleared in each round, or the true left by the second exit would let the third pass
        // without a new request.
        rotator_reclam::reclam_on_hard = false;
        garage().button_back();
        EXPECT_TRUE(clicked());
        // Checked at once: the follow camera takes over in the frame.
        expect_near(find("Main Camera").transform().local_position(), {610, 20, -851});
        EXPECT_EQ(rotator_reclam::reclam_on_hard, want_hard);
        // This flag drops inside the call, while control, layers and panels are checked after the
        // next frame.
        EXPECT_FALSE(garage().garage);
        fixture.frames(1);
        EXPECT_TRUE(car().control);
        EXPECT_TRUE(car().use_on_screen_controls);
        EXPECT_EQ(cam().target.get(), &find("car")) << "the hand-over leaves the drive alone";
        EXPECT_EQ(camera().culling_mask, menugarage::kDriveLayers);
        EXPECT_FLOAT_EQ(find("Main Camera").get_component<engine::FollowCamera>()->rotation_damping,
                        3.0f);
        EXPECT_TRUE(shown("mobile"));
        EXPECT_FALSE(shown("day_light"));
        EXPECT_FALSE(shown("ui_garage"));
        EXPECT_TRUE(shown("ui_game"));
        EXPECT_FALSE(shown("garage_light"));

        // Returns to the garage so that the next round is a further exit from the same opening.
        garage().button_garage_enter();
        EXPECT_TRUE(clicked());
        expect_near(find("Main Camera").transform().local_position(), {630, -21, -756});
        fixture.frames(1);
        EXPECT_EQ(cam().target.get(), &find("showroom/frame"));
        EXPECT_FALSE(car().control);
        EXPECT_EQ(camera().culling_mask, menugarage::kGarageLayers);
        EXPECT_TRUE(shown("day_light"));
    }
}

TEST_F(GarageScreen, BackIsRefusedWhileThePromptIsUp) {
    open();
    // Raises the prompt directly through the static flag, without going through a purchase.
    menugarage::nocoins = true;
    fixture.frames(1);
    EXPECT_TRUE(shown("ui_garage/addcoins"));

    garage().button_back();
    // A refused press makes no click, so the click tells accepted presses from ignored ones.
    EXPECT_FALSE(clicked());
    EXPECT_TRUE(garage().garage);

    garage().button_addcoins_ok();  // the prompt gives way to the watch-video panel
    EXPECT_TRUE(clicked());
    fixture.frames(1);
    EXPECT_TRUE(shown("ui_garage/watchvideo"));
    EXPECT_FALSE(shown("ui_garage/addcoins"));
    garage().button_back();
    EXPECT_FALSE(clicked());
    EXPECT_TRUE(garage().garage);

    garage().button_addcoins_no();
    EXPECT_TRUE(clicked());
    // No frame runs after button_addcoins_no(), so the panel has to be hidden by the call itself.
    EXPECT_FALSE(shown("ui_garage/watchvideo"));
    garage().button_back();
    EXPECT_TRUE(clicked());
    EXPECT_FALSE(garage().garage);
}

// Unlike the coin prompts, an open exchange does not block the exit. Its flag survives the drive,
// which is why the panel is back on return.
TEST_F(GarageScreen, ExitWithTheExchangeOpenKeepsItForTheNextVisit) {
    open();
    garage().button_exchange_open();
    fixture.frames(1);
    garage().button_back();
    EXPECT_FALSE(garage().garage);
    EXPECT_TRUE(garage().exchange);
    garage().button_garage_enter();
    fixture.frames(1);
    EXPECT_TRUE(shown("ui_garage/exchange"));
}

TEST_F(GarageScreen, ExchangeTradesExactlyOneThousandMoneyForOneCrystal) {
    open();
    // Enough for one trade: 1500 becomes 500, and the second attempt must then be refused.
    money::money1 = 1500.0f;
    garage().button_exchange_open();
    fixture.frames(1);
    EXPECT_EQ(text("exchange_text_ok"), "OK");
    EXPECT_EQ(text("exchange_text_no_money"), "");

    garage().button_exchange_ok();
    EXPECT_TRUE(clicked());
    EXPECT_FLOAT_EQ(money::money1, 500.0f);
    EXPECT_FLOAT_EQ(money::crystal1, 1.0f);
    // The default of -1 is returned for a missing key, so this passes only if the trade wrote the
    // balance.
    EXPECT_FLOAT_EQ(fixture.prefs().get_float(game::pref_keys::kMoney, -1), 500.0f);
    EXPECT_FLOAT_EQ(fixture.prefs().get_float(game::pref_keys::kCrystal, -1), 1.0f);
    EXPECT_FALSE(garage().exchange);
    EXPECT_FALSE(shown("ui_garage/exchange"));

    garage().button_exchange_open();
    fixture.frames(1);
    EXPECT_EQ(text("exchange_text_ok"), "");
    EXPECT_EQ(text("exchange_text_no_money"), "no money");
    // Reading the click also clears it. This discards the one from opening the panel, so the next
    // check sees the OK press alone.
    clicked();
    garage().button_exchange_ok();
    EXPECT_FALSE(clicked());
    EXPECT_FLOAT_EQ(money::money1, 500.0f);
    EXPECT_FLOAT_EQ(money::crystal1, 1.0f);
    EXPECT_TRUE(garage().exchange);
}

TEST_F(GarageScreen, PauseHoldsOnlyOutsideTheGarage) {
    open();
    garage().button_back();
    garage().button_pause();
    EXPECT_TRUE(clicked());
    EXPECT_TRUE(rotator_reclam::reclam_on_easy);
    EXPECT_FLOAT_EQ(fixture.world().time().time_scale, 0.0f);
    fixture.frames(1);
    // Checked again after a frame, because the frame update must not restart the clock.
    EXPECT_FLOAT_EQ(fixture.world().time().time_scale, 0.0f);
    EXPECT_TRUE(garage().pause_game);

    garage().button_garage_enter();
    fixture.frames(1);
    // Entering the garage lifts the pause, so time runs again without a second pause press.
    EXPECT_FLOAT_EQ(fixture.world().time().time_scale, 1.0f);
    EXPECT_FALSE(garage().pause_game);

    garage().button_back();
    garage().button_pause();
    // The button toggles: the second press, with no frame between, restores a time scale of 1.
    garage().button_pause();
    EXPECT_FLOAT_EQ(fixture.world().time().time_scale, 1.0f);
}

}  // namespace
