/*
 * Loads the real game scene at a chosen screen size, runs a frame and checks which layout, if any,
 * scaled the panels. GameSceneRig gives the listed panels a stale scale and then sets the screen
 * size; the test runs the frame itself, so a panel the layout skipped still holds the stale scale
 * when expect_scales looks. The expected tables all derive from kLongLayout, with the scales
 * replaced. The boundary tests cover measured ratios of exactly 1.7 and 2.0, where no layout runs.
 */
#include "scene/ui_ratio_size.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <glm/glm.hpp>
#include <iomanip>
#include <ostream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/world.h"
#include "platform/scene_io/scene_loader.h"
#include "support/game_world.h"

namespace {

using game::UI_ratio_size;
using testing_support::LogCapture;

constexpr glm::vec3 kStale{5.0f, 5.0f, 5.0f};  // a scale no layout uses

struct PanelScale {
    const char* path;
    glm::vec3 scale;
};

// The rate-it panel has to stay last, because short_layout() reaches it through back(). The rig
// also walks this table, so a path the scene lacks stops the test.
const std::vector<PanelScale> kLongLayout = {
    {"Canvas/garage/panel_left", {0.8f, 1, 1}},
    {"Canvas/garage/panel_up", {1.045f, 0.85f, 1}},
    {"Canvas/garage/panel_upgrades_buttons", {1, 0.8f, 1}},
    {"Canvas/garage/panel_up_coins", {0.85f, 1, 1}},
    {"Canvas/garage/panel_rewarded", {0.8f, 0.8f, 1}},
    {"Canvas/game/panel_up", {0.85f, 0.85f, 1}},
    {"Canvas/game/panel_right", {0.85f, 0.85f, 1}},
    {"Canvas/game/panel_buy_car02", {0.85f, 0.85f, 1}},
    {"Canvas/game/panel_buy_car03", {0.85f, 0.85f, 1}},
    {"Canvas/game/panel_buy_car04", {0.85f, 0.85f, 1}},
    {"Canvas/game/panel_buy_car05", {0.85f, 0.85f, 1}},
    {"Canvas/game/panel_buy_car06", {0.85f, 0.85f, 1}},
    {"Canvas/rate/panel_rate_it", {0.7f, 0.7f, 1}},
};

// Pad and normal screens share one layout: everything at 1 but the rate-it panel.
std::vector<PanelScale> short_layout() {
    std::vector<PanelScale> layout = kLongLayout;
    // This sets the rate-it panel to 1 as well, so its own scale has to be written after the loop.
    for (PanelScale& panel : layout) panel.scale = glm::vec3(1.0f);
    layout.back().scale = {0.9f, 0.9f, 1};
    return layout;
}

// Expected when no layout is picked: each panel keeps the scale the rig gave it. Expecting 1
// instead could not tell an untouched panel from one a layout set to 1.
std::vector<PanelScale> untouched_layout() {
    std::vector<PanelScale> layout = kLongLayout;
    for (PanelScale& panel : layout) panel.scale = kStale;
    return layout;
}

// The real game scene, its panels given a stale scale so every layout has to
// set each one, on a screen of the given size.
struct GameSceneRig {
    UI_ratio_size& load_game_scene(int width, int height) {
        // Throws where a test body would use ASSERT, since those macros need a void function and
        // this one returns a reference. GoogleTest reports the escaped exception as a failure.
        if (!t.load_game_scene()) {
            throw std::runtime_error("game scene refused");
        }
        for (const PanelScale& panel : kLongLayout) {
            engine::GameObject* object = t.at(panel.path);
            if (!object) throw std::runtime_error(std::string("no panel ") + panel.path);
            object->transform().set_local_scale(kStale);
        }
        // Set after loading: the screen is measured before the first frame, not at load.
        t.world().screen() = {width, height};
        engine::GameObject* canvas = t.world().find("Canvas");
        UI_ratio_size* layout = canvas ? canvas->get_component<UI_ratio_size>() : nullptr;
        if (!layout) throw std::runtime_error("no UI_ratio_size on Canvas");
        return *layout;
    }

    // Keeps whole-line matches only, in log order, so each entry stands for one layout run and
    // other log output cannot upset the count.
    std::vector<std::string> layout_lines() const {
        std::vector<std::string> found;
        for (const std::string& line : log.lines()) {
            if (line == "Pad_display" || line == "Normal_display" || line == "Long_display") {
                found.push_back(line);
            }
        }
        return found;
    }

    void expect_scales(const std::vector<PanelScale>& expected) {
        for (const PanelScale& panel : expected) {
            engine::GameObject* object = t.at(panel.path);
            ASSERT_NE(object, nullptr) << panel.path;
            const glm::vec3 s = object->transform().local_scale();
            EXPECT_NEAR(s.x, panel.scale.x, 1e-6f) << panel.path;
            EXPECT_NEAR(s.y, panel.scale.y, 1e-6f) << panel.path;
            EXPECT_NEAR(s.z, panel.scale.z, 1e-6f) << panel.path;
        }
    }

    testing_support::GameWorld t;
    LogCapture log;
};

// Inheriting from the rig gives each test one world of its own. The boundary test builds rigs
// directly instead, as it needs several worlds in one test.
class UiRatioSizeTest : public ::testing::Test, protected GameSceneRig {};

struct ScreenCase {
    const char* name;
    int width, height;
    // For 1920 x 1080: 1.7778 + 0.01 = 1.7878. Being rounded, it is compared with a tolerance.
    float ratio;  // width / height + 0.01, rounded
    int type;
    const char* line;
};

// Names the case in test output instead of dumping its bytes.
void PrintTo(const ScreenCase& c, std::ostream* os) { *os << c.name; }

class UiRatioLayoutTest : public UiRatioSizeTest,
                          public ::testing::WithParamInterface<ScreenCase> {};

TEST_P(UiRatioLayoutTest, ScreenShapePicksTheLayout) {
    const ScreenCase& c = GetParam();
    UI_ratio_size& layout = load_game_scene(c.width, c.height);
    t.frames(1);

    EXPECT_EQ(layout.screen_width, static_cast<float>(c.width));
    EXPECT_EQ(layout.screen_height, static_cast<float>(c.height));
    EXPECT_NEAR(layout.display_ratio, c.ratio, 5e-4f);
    EXPECT_EQ(layout.ratio_type, c.type);
    EXPECT_EQ(layout_lines(), std::vector<std::string>{c.line});
    expect_scales(c.type == UI_ratio_size::kLong ? kLongLayout : short_layout());

    // Laid out once per scene load, not every frame.
    t.frames(3);
    EXPECT_EQ(layout_lines().size(), 1u);
}

// The just_under and just_over pairs sit a pixel either side of a boundary: 1689 / 1000 + 0.01 =
// 1.699 is a pad, 1691 / 1000 + 0.01 = 1.701 is normal. The boundary itself is left to the tests
// below.
INSTANTIATE_TEST_SUITE_P(
    Screens, UiRatioLayoutTest,
    ::testing::Values(
        ScreenCase{"tablet_4_3", 2048, 1536, 1.3433f, UI_ratio_size::kPad, "Pad_display"},
        ScreenCase{"screen_16_10", 1920, 1200, 1.61f, UI_ratio_size::kPad, "Pad_display"},
        ScreenCase{"screen_5_3", 1280, 768, 1.6767f, UI_ratio_size::kPad, "Pad_display"},
        ScreenCase{"just_under_1_7", 1689, 1000, 1.699f, UI_ratio_size::kPad, "Pad_display"},
        ScreenCase{"just_over_1_7", 1691, 1000, 1.701f, UI_ratio_size::kNormal, "Normal_display"},
        ScreenCase{"phone_16_9", 1920, 1080, 1.7878f, UI_ratio_size::kNormal, "Normal_display"},
        ScreenCase{"default_720p", 1280, 720, 1.7878f, UI_ratio_size::kNormal, "Normal_display"},
        ScreenCase{"just_under_2", 1989, 1000, 1.999f, UI_ratio_size::kNormal, "Normal_display"},
        ScreenCase{"just_over_2", 1991, 1000, 2.001f, UI_ratio_size::kLong, "Long_display"},
        ScreenCase{"phone_18_9", 2160, 1080, 2.01f, UI_ratio_size::kLong, "Long_display"},
        ScreenCase{"phone_19_5_9", 2340, 1080, 2.1767f, UI_ratio_size::kLong, "Long_display"},
        ScreenCase{"portrait", 1080, 1920, 0.5725f, UI_ratio_size::kPad, "Pad_display"}),
    [](const ::testing::TestParamInfo<ScreenCase>& info) { return std::string(info.param.name); });

// Whole-pixel screens whose measured ratio is exactly `target` in float arithmetic.
std::vector<std::pair<int, int>> sizes_measuring_exactly(float target, int max_height) {
    std::vector<std::pair<int, int>> found;
    for (int height = 1; height <= max_height; ++height) {
        // Only widths within two pixels of target * height are tried. For 1.7 at height 100 that
        // is 168 to 172, and 169 matches, as 1.69 + 0.01 gives 1.7 in float.
        const int around = static_cast<int>(std::lround(target * static_cast<float>(height)));
        for (int width = std::max(1, around - 2); width <= around + 2; ++width) {
            // Stays in float with the 0.01 added last, as a different rounding could miss an exact
            // match. The test below confirms that the component's display_ratio comes to the same
            // value.
            const float ratio = static_cast<float>(width) / static_cast<float>(height) + 0.01f;
            if (ratio == target) found.emplace_back(width, height);
        }
    }
    return found;
}

TEST(UiRatioBoundaryTest, ScreensMeasuringExactlyOnABoundaryGetNoLayout) {
    for (const float boundary : {1.7f, 2.0f}) {
        const auto sizes = sizes_measuring_exactly(boundary, 2000);
        ASSERT_FALSE(sizes.empty()) << "no whole-pixel screen measures " << boundary;
        // The smallest and the largest found.
        for (const auto& [width, height] : {sizes.front(), sizes.back()}) {
            SCOPED_TRACE(testing::Message() << width << "x" << height);
            // A new scene for each size, because the layout runs once per load.
            GameSceneRig rig;
            UI_ratio_size& layout = rig.load_game_scene(width, height);
            rig.t.frames(1);
            EXPECT_EQ(layout.display_ratio, boundary);
            EXPECT_EQ(layout.ratio_type, UI_ratio_size::kNone);
            EXPECT_TRUE(rig.layout_lines().empty());
            rig.expect_scales(untouched_layout());
        }
    }
}

// Calls classify() directly, with no scene, so it can use ratios a single float step from a
// boundary. nextafter(1.7f, 0.0f) is the largest float below 1.7 and must already be a pad.
TEST(UiRatioBoundaryTest, BoundariesBelongToNoLayoutAndTheirNeighboursDo) {
    struct Case {
        float ratio;
        UI_ratio_size::RatioType type;
    };
    const Case cases[] = {
        {1.7f, UI_ratio_size::kNone},
        {2.0f, UI_ratio_size::kNone},
        {std::nextafter(1.7f, 0.0f), UI_ratio_size::kPad},
        {std::nextafter(1.7f, 3.0f), UI_ratio_size::kNormal},
        {std::nextafter(2.0f, 0.0f), UI_ratio_size::kNormal},
        {std::nextafter(2.0f, 3.0f), UI_ratio_size::kLong},
        {0.01f, UI_ratio_size::kPad},
        {10.0f, UI_ratio_size::kLong},
    };
    for (const Case& c : cases) {
        // Nine digits tell neighbouring floats apart; the default six would print 1.7 for three of
        // the cases.
        EXPECT_EQ(UI_ratio_size::classify(c.ratio), c.type) << std::setprecision(9) << c.ratio;
    }
}

}  // namespace
