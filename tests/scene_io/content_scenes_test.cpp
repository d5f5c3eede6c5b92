/*
 * Checks the content files the game ships with. One test puts the listed scenes and the files of
 * the templates folder through the scene checker and allows no log output. The others load the
 * game scene into a world and inspect its objects: the wallet, the panel handles of the layout
 * component, and the body parts of the player's car.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <vector>

#include "app/catalog/game_classes.h"
#include "app/runner/game_session.h"
#include "economy/money.h"
#include "platform/scene_io/scene_loader.h"
#include "scene/scene_flow.h"
#include "scene/ui_ratio_size.h"
#include "support/game_world.h"

namespace {

using engine::SceneLoader;

// The checker also resolves every control's bound operation, so a typo in a
// binding fails here rather than in the player's hands.
TEST(ContentScenesTest, EveryListedSceneAndTemplatePassesTheChecker) {
    testing_support::TestWorld fixture;
    auto files = game::GameSession::scene_list(GAME_CONTENT_DIR);
    // kGameScene is an index into the list, so the list must be longer than it. A refused list
    // comes back empty and stops here.
    ASSERT_GT(files.size(), static_cast<std::size_t>(game::kGameScene));
    std::size_t templates = 0;
    for (const auto& entry : std::filesystem::directory_iterator(
             std::filesystem::path(GAME_CONTENT_DIR) / "templates")) {
        files.push_back(entry.path());
        ++templates;
    }
    // An empty templates folder would otherwise pass without a word.
    EXPECT_GT(templates, 0u);
    // Starts after the list is read, so the lines it holds come from the checks below.
    testing_support::LogCapture log;
    for (const auto& file : files) {
        SCOPED_TRACE(file.string());
        const auto checked =
            SceneLoader::check_file(fixture.registry(), file, &fixture.world().assets());
        EXPECT_TRUE(checked.document) << checked.error;
    }
    // An unknown material or sound still loads (with a stand-in), but says so.
    EXPECT_TRUE(log.lines().empty()) << log.lines().front();
}

TEST(ContentScenesTest, GameSceneHasOneWalletAndEveryPanelWired) {
    const auto scenes = game::GameSession::scene_list(GAME_CONTENT_DIR);
    ASSERT_GT(scenes.size(), static_cast<std::size_t>(game::kGameScene));
    testing_support::GameWorld fixture;
    ASSERT_TRUE(fixture.load_game_scene());

    int wallets = 0;
    std::vector<game::UI_ratio_size*> layouts;
    for (engine::GameObject* object : fixture.world().objects_in_hierarchy_order()) {
        if (object->get_component<game::money>()) ++wallets;
        if (auto* layout = object->get_component<game::UI_ratio_size>()) layouts.push_back(layout);
    }
    EXPECT_EQ(wallets, 1);
    // Has to stop the test on failure, as layouts[0] is used below.
    ASSERT_EQ(layouts.size(), 1u);

    using Panel = engine::Handle<engine::GameObject> game::UI_ratio_size::*;
    // A handle field added to the component is covered only once it is listed here.
    const Panel panels[] = {
        &game::UI_ratio_size::UIgarage_panel_left,
        &game::UI_ratio_size::UIgarage_panel_up,
        &game::UI_ratio_size::UIgarage_panel_upgrades_buttons,
        &game::UI_ratio_size::UIgarage_panel_up_coins,
        &game::UI_ratio_size::UIgarage_panel_rewarded,
        &game::UI_ratio_size::UIgame_panel_up,
        &game::UI_ratio_size::UIgame_panel_right,
        &game::UI_ratio_size::UIgame_panel_buy_car02,
        &game::UI_ratio_size::UIgame_panel_buy_car03,
        &game::UI_ratio_size::UIgame_panel_buy_car04,
        &game::UI_ratio_size::UIgame_panel_buy_car05,
        &game::UI_ratio_size::UIgame_panel_buy_car06,
        &game::UI_ratio_size::UIgame_panel_rate_it,
    };
    // Null handles are left out of the set, so the final count falls short both for an unset panel
    // and for two handles sharing one object.
    std::set<engine::GameObject*> distinct;
    for (const Panel panel : panels) {
        engine::GameObject* target = (layouts[0]->*panel).get();
        EXPECT_NE(target, nullptr);
        if (target) distinct.insert(target);
    }
    EXPECT_EQ(distinct.size(), std::size(panels)) << "each panel a different object";
}

TEST(ContentScenesTest, ThePlayersCarCarriesItsFiveBodyElementsClosed) {
    testing_support::GameWorld fixture;
    ASSERT_TRUE(fixture.load_game_scene());
    engine::GameObject* car = fixture.world().find("car01");
    ASSERT_NE(car, nullptr);
    EXPECT_EQ(car->tag(), "car01");
    for (const char* name :
         {"car_baggage", "car_bonnet", "car_FR_door", "car_BR_door", "car_BL_door"}) {
        engine::GameObject* element = nullptr;
        // Looks at direct children only, so a part moved deeper in the hierarchy fails the check.
        for (engine::Transform* child : car->transform().children()) {
            if (child->game_object().name() == name) element = &child->game_object();
        }
        ASSERT_NE(element, nullptr) << name;
        // A turn of -90 about x reads back as -90 + 360 = 270.
        const glm::vec3 closed = element->transform().local_euler();
        EXPECT_NEAR(closed.x, 270.0f, 1e-3f) << name;  // (-90, 0, 0)
        EXPECT_NEAR(closed.y, 0.0f, 1e-3f) << name;
    }
}

}  // namespace
