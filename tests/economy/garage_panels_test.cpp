// The garage's panels, purchase feedback and kept paint, through the real
// game scene and its controls pressed by name.
#include <gtest/gtest.h>

#include <string>

#include "economy/buy_effect.h"
#include "economy/dimmable_control.h"
#include "economy/menugarage.h"
#include "economy/money.h"
#include "platform/audio/audio_source.h"
#include "platform/core/transform.h"
#include "platform/prefs/pref_store.h"
#include "platform/ui/button.h"
#include "platform/ui/ui_components.h"
#include "support/game_world.h"
#include "vehicle/car_live.h"

namespace {

using game::DimmableControl;
using game::menugarage;

constexpr float kFrame = 1.0f / 60.0f;

class GaragePanelsTest : public ::testing::Test {
protected:
    // The game scene on `folder`'s store with `prefs` written first, after its first frames.
    void start(std::initializer_list<std::pair<const char*, float>> prefs,
               const std::filesystem::path* folder = nullptr) {
        scene.config.data_dir = folder ? *folder : scene.data_dir();
        ASSERT_TRUE(scene.start(prefs, 3, kFrame));
    }
    void frames(int n) { scene.frames(n, kFrame); }
    std::string press(const char* name) { return scene.press(name, kFrame); }
    engine::GameObject* object(const char* name) { return scene.world().find(name); }
    bool shown(const char* name) {
        engine::GameObject* o = object(name);
        return o && o->active_in_hierarchy();
    }
    menugarage& garage() { return *object("Garage")->get_component<menugarage>(); }
    glm::vec4 image_of(const char* name) {
        return object(name)->get_component<engine::UIImage>()->color;
    }

    testing_support::GameScene scene;
};

// The prompt's exchange offer: with the money it leads to the exchange panel;
// without, it looks unavailable and a press changes nothing.
TEST_F(GaragePanelsTest, NoCrystalsPromptOffersTheExchangeWhenTheMoneyPays) {
    struct Case {
        float money;
        bool offered;
    };
    for (const Case c : {Case{18000.0f, true}, Case{1000.0f, true}, Case{999.0f, false}}) {
        SCOPED_TRACE(c.money);
        start({{"money_save", c.money}});
        ASSERT_EQ(press("button_engine_lvl"), "");
        ASSERT_TRUE(shown("panel_addcoins"));
        EXPECT_EQ(image_of("button_addcoins_exchange") == DimmableControl::kDimmedImage,
                  !c.offered);
        ASSERT_EQ(press("button_addcoins_exchange"), "");
        EXPECT_EQ(shown("panel_exchange"), c.offered);
        EXPECT_EQ(shown("panel_addcoins"), !c.offered);
        EXPECT_EQ(menugarage::nocoins, !c.offered);
        if (!c.offered) continue;
        // The exchange goes through and the garage is free again.
        ASSERT_EQ(press("button_exchange_ok"), "");
        EXPECT_EQ(game::money::crystal1, 1.0f);
        EXPECT_EQ(game::money::money1, c.money - 1000.0f);
        EXPECT_FALSE(shown("panel_exchange"));
        ASSERT_EQ(press("button_engine_lvl"), "");
        EXPECT_EQ(menugarage::EngineLvl, 1.0f);
    }
}

// The exchange's OK looks unavailable exactly while the panel says "no money",
// and comes back as it was once the money is there.
TEST_F(GaragePanelsTest, ExchangeOkLooksUnavailableWhileThePanelSaysNoMoney) {
    start({{"money_save", 1500.0f}});
    ASSERT_EQ(press("button_exchange_open"), "");
    EXPECT_EQ(garage().exchange_text_ok->text, "OK");
    const glm::vec4 at_rest = image_of("button_exchange_ok");
    ASSERT_NE(at_rest, DimmableControl::kDimmedImage);
    engine::GameObject* ok = object("button_exchange_ok");
    const auto* label = ok->get_components_in_children<engine::UIText>().at(0);
    const float label_alpha = label->color.a;

    for (const float money : {500.0f, 999.5f}) {
        game::money::money1 = money;
        frames(1);
        EXPECT_EQ(garage().exchange_text_no_money->text, "no money");
        EXPECT_EQ(image_of("button_exchange_ok"), DimmableControl::kDimmedImage);
        EXPECT_NEAR(label->color.a, label_alpha * DimmableControl::kDimmedAlpha, 1e-6f);
        // It still does nothing then.
        ASSERT_EQ(press("button_exchange_ok"), "");
        EXPECT_EQ(game::money::crystal1, 0.0f);
    }

    game::money::money1 = 1500.0f;
    frames(1);
    EXPECT_EQ(garage().exchange_text_ok->text, "OK");
    EXPECT_EQ(image_of("button_exchange_ok"), at_rest);
    EXPECT_EQ(label->color.a, label_alpha);
}

// The "+1" tile opens the watch-video panel from the bare garage and from the
// exchange panel, and asks for the first video; it hides while a panel is up.
TEST_F(GaragePanelsTest, RewardedTileOpensTheWatchVideoPanel) {
    for (const bool from_exchange : {false, true}) {
        SCOPED_TRACE(from_exchange);
        start({});
        if (from_exchange) {
            ASSERT_EQ(press("button_exchange_open"), "");
        }
        EXPECT_EQ(shown("panel_rewarded"), !from_exchange);
        if (from_exchange) {
            // Under an open panel the tile is not there to press.
            EXPECT_NE(press("panel_rewarded"), "");
            ASSERT_EQ(press("button_addcoins_no"), "");
        }
        ASSERT_EQ(press("panel_rewarded"), "");
        EXPECT_TRUE(shown("panel_addcoins_watchvideo"));
        EXPECT_FALSE(shown("panel_exchange"));
        EXPECT_FALSE(shown("panel_rewarded"));
        EXPECT_FALSE(garage().exchange);
        // The first rewarded video loads (the simulated network answers within 2 s).
        for (int i = 0; i < 150; ++i) frames(1);
        EXPECT_EQ(object("text_whatchvideo")->get_component<engine::UIText>()->text, "СМОТРЕТЬ");
        ASSERT_EQ(press("button_addcoins_no"), "");
        EXPECT_TRUE(shown("panel_rewarded"));
    }
}

// A purchase that goes through flashes its control and plays the chime on it;
// a refused one does neither.
TEST_F(GaragePanelsTest, PurchaseFlashesItsControlAndChimes) {
    start({{"crystal_save", 1.0f}});
    engine::GameObject* engine_button = object("button_engine_lvl");
    engine::GameObject* paint_button = object("button_color_lvl");
    const glm::vec4 at_rest = image_of("button_engine_lvl");
    auto* chime = engine_button->get_component<engine::AudioSource>();
    ASSERT_NE(chime, nullptr);
    ASSERT_TRUE(chime->clip);
    EXPECT_EQ(chime->clip->name, "buy");
    EXPECT_FALSE(chime->is_playing());

    ASSERT_EQ(press("button_engine_lvl"), "");
    EXPECT_EQ(menugarage::EngineLvl, 1.0f);
    EXPECT_TRUE(chime->is_playing());
    auto* effect = engine_button->get_component<game::buy_effect>();
    EXPECT_GT(effect->time_left, 0.0f);
    EXPECT_GT(engine_button->transform().local_scale().x, 1.0f);
    EXPECT_NE(image_of("button_engine_lvl"), at_rest);
    EXPECT_EQ(paint_button->get_component<game::buy_effect>()->time_left, 0.0f);

    frames(40);  // past the flash
    EXPECT_EQ(effect->time_left, 0.0f);
    EXPECT_EQ(image_of("button_engine_lvl"), at_rest);
    EXPECT_EQ(engine_button->transform().local_scale(), glm::vec3(1.0f));

    // No crystals left: the prompt, no flash, no chime.
    ASSERT_EQ(press("button_color_lvl"), "");
    EXPECT_TRUE(menugarage::nocoins);
    EXPECT_EQ(paint_button->get_component<game::buy_effect>()->time_left, 0.0f);
    EXPECT_FALSE(paint_button->get_component<engine::AudioSource>()->is_playing());
}

// Bought paint is progress: stored at once, on the car at the next launch; a
// store without it (or with part of it) keeps the scene's paint, and the
// restart still gives the dark grey and forgets it.
TEST_F(GaragePanelsTest, PaintIsKeptAcrossLaunchesUntilARestart) {
    start({});
    const glm::vec4 scene_paint = garage().car01mat->color;

    start({{"crystal_save", 1.0f}});
    ASSERT_EQ(press("button_color_lvl"), "");
    const glm::vec4 bought = garage().car01mat->color;
    ASSERT_NE(bought, scene_paint);
    scene.session().prefs().flush();
    {
        engine::PrefStore on_disk(scene.data_dir());
        EXPECT_EQ(on_disk.get_float("color_save_r"), bought.r);
        EXPECT_EQ(on_disk.get_float("color_save_g"), bought.g);
        EXPECT_EQ(on_disk.get_float("color_save_b"), bought.b);
    }
    scene.stop();
    start({});
    EXPECT_EQ(garage().car01mat->color, bought) << "the next launch, same store";

    struct Store {
        const char* name;
        std::initializer_list<std::pair<const char*, float>> prefs;
        glm::vec4 paint;
    };
    testing_support::TempDir other;
    const Store stores[] = {
        {"old store", {{"crystal_save", 3.0f}}, scene_paint},
        {"part of a colour", {{"color_save_r", 0.2f}, {"color_save_g", 0.3f}}, scene_paint},
        {"out of range",
         {{"color_save_r", 5.0f}, {"color_save_g", -1.0f}, {"color_save_b", 0.5f}},
         {1.0f, 0.0f, 0.5f, 1.0f}},
    };
    for (const Store& s : stores) {
        SCOPED_TRACE(s.name);
        scene.stop();
        testing_support::TempDir folder;
        const std::filesystem::path path = folder.path();
        start(s.prefs, &path);
        EXPECT_EQ(garage().car01mat->color, s.paint);
    }

    scene.stop();
    start({});
    object("car01")->get_component<game::car_live>()->button_restart();
    frames(1);
    const glm::vec4 grey = garage().car01mat->color;
    EXPECT_LT(grey.r, 0.3f);
    EXPECT_EQ(grey.r, grey.b);
    EXPECT_FALSE(scene.session().prefs().has_key("color_save_r"));
    scene.stop();
    start({});
    EXPECT_EQ(garage().car01mat->color, scene_paint) << "after a restart, the scene's paint";
}

}  // namespace
