/*
 * Checks the rects and content scales that layout_ui computes from anchors, offsets, pivots and
 * scales, against values worked out by hand. One shared scene is laid out for three screens of
 * different shape, and smaller scenes cover stacked and nested canvases, disabled ones and a bad
 * reference size. The canvas is fitted by height: pixels per unit are the screen's height over the
 * reference height, and the width in units follows from that. Each call returns a flat list,
 * parents before children, in which a parent is named by its index.
 */
#include "platform/ui/ui_layout.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/ui/ui_components.h"
#include "support/test_world.h"
#include "ui/ui_rig.h"

namespace {

using engine::Rect;
using engine::ScreenSize;
using engine::UiElement;
using testing_support::LogCapture;
using ui_testing::UiRig;

// A reference of 1280x720 on each screen: 1 px per unit and a 1280-unit-wide
// canvas; 1.5 px per unit and 1440 units (a 2:1 phone); 2.1333 px per unit and
// 960 units (a 4:3 tablet).
constexpr ScreenSize kDesktop{1280, 720};
constexpr ScreenSize kPhone{2160, 1080};
constexpr ScreenSize kTablet{2048, 1536};

// Each object shows one rule of the layout. "filler" has no UIRect, while "hidden" and "Loose" are
// there to be left out of the result. The order matters: a test below lists the paths in this
// order and refers to parents by index, so a new object goes with a change there.
const char* const kScene = R"({"objects": [
  {"name": "Canvas", "components": {"Canvas": {"reference_size": [1280, 720]}}, "children": [
    {"name": "top_left", "components": {"UIRect": {"anchor_min": [0, 0], "anchor_max": [0, 0],
        "offset_min": [20, 20], "offset_max": [220, 100]}}},
    {"name": "bottom_right", "components": {"UIRect": {"anchor_min": [1, 1], "anchor_max": [1, 1],
        "offset_min": [-220, -100], "offset_max": [-20, -20]}}},
    {"name": "top_bar", "components": {"UIRect": {"anchor_min": [0, 0], "anchor_max": [1, 0],
        "offset_min": [10, 0], "offset_max": [-10, 50]}}},
    {"name": "centre_half", "scale": [0.5, 0.5, 1],
     "components": {"UIRect": {"anchor_min": [0.5, 0.5], "anchor_max": [0.5, 0.5],
        "offset_min": [-100, -50], "offset_max": [100, 50]}}},
    {"name": "corner_stretched", "scale": [0.5, 2, 1],
     "components": {"UIRect": {"anchor_min": [0, 0], "anchor_max": [0, 0],
        "offset_min": [0, 0], "offset_max": [200, 100], "pivot": [0, 0]}}},
    {"name": "mirrored", "scale": [-1, 1, 1],
     "components": {"UIRect": {"anchor_min": [0, 0], "anchor_max": [0, 0],
        "offset_min": [100, 100], "offset_max": [300, 200], "pivot": [0, 0]}}},
    {"name": "panel", "scale": [0.8, 0.8, 1],
     "components": {"UIRect": {"anchor_min": [1, 0], "anchor_max": [1, 0],
        "offset_min": [-400, 0], "offset_max": [0, 300], "pivot": [1, 0]}},
     "children": [
       {"name": "button", "components": {"UIRect": {"anchor_min": [0, 1], "anchor_max": [1, 1],
           "offset_min": [20, -80], "offset_max": [-20, -20]}}},
       {"name": "filler"}
     ]},
    {"name": "hidden", "active": false, "components": {"UIRect": {}},
     "children": [{"name": "inside_hidden"}]}
  ]},
  {"name": "Loose", "components": {"UIRect": {}}}
]})";

// One object on one screen. A px_per_unit of 0 means the scale is not compared, for objects whose
// two axes differ.
struct LayoutCase {
    const char* path;
    ScreenSize screen;
    Rect rect;          // expected, worked out by hand in canvas units then scaled
    float px_per_unit;  // expected content scale on both axes
};

// Used by PrintToString, so a failure names the object and the screen and not the raw bytes of the
// struct.
std::ostream& operator<<(std::ostream& out, const LayoutCase& c) {
    return out << c.path << " on " << c.screen.width << "x" << c.screen.height;
}

constexpr float kT = 1536.0f / 720.0f;  // tablet px per unit

// Rects are x, y, width and height in pixels, while the notes give corners in units, with W the
// canvas width. The button on the phone: W is 1440, its left edge lies 380 units from the right,
// 304 after the 0.8 scale, so x = (1440 - 304) * 1.5 = 1704 and the width is 360 * 0.8 * 1.5 =
// 432. The mirrored case expects a positive width and a scale of 1, so the flip shows only in
// where the rect lies.
const LayoutCase kCases[] = {
    // Anchored to the top-left: the offsets alone, scaled.
    {"Canvas/top_left", kDesktop, {20, 20, 200, 80}, 1},
    {"Canvas/top_left", kPhone, {30, 30, 300, 120}, 1.5f},
    {"Canvas/top_left", kTablet, {20 * kT, 20 * kT, 200 * kT, 80 * kT}, kT},
    // Anchored to the bottom-right: (W-220, 620)-(W-20, 700) in units.
    {"Canvas/bottom_right", kDesktop, {1060, 620, 200, 80}, 1},
    {"Canvas/bottom_right", kPhone, {1830, 930, 300, 120}, 1.5f},
    {"Canvas/bottom_right", kTablet, {740 * kT, 620 * kT, 200 * kT, 80 * kT}, kT},
    // Stretched across the top: (10, 0)-(W-10, 50).
    {"Canvas/top_bar", kDesktop, {10, 0, 1260, 50}, 1},
    {"Canvas/top_bar", kPhone, {15, 0, 2130, 75}, 1.5f},
    {"Canvas/top_bar", kTablet, {10 * kT, 0, 940 * kT, 50 * kT}, kT},
    // 200x100 at the centre, halved about its centre: (W/2-50, 335)-(W/2+50, 385).
    {"Canvas/centre_half", kDesktop, {590, 335, 100, 50}, 0.5f},
    {"Canvas/centre_half", kPhone, {1005, 502.5f, 150, 75}, 0.75f},
    {"Canvas/centre_half", kTablet, {430 * kT, 335 * kT, 100 * kT, 50 * kT}, 0.5f * kT},
    // Scaled about its top-left corner, unevenly: (0, 0)-(100, 200).
    {"Canvas/corner_stretched", kDesktop, {0, 0, 100, 200}, 0},
    {"Canvas/corner_stretched", kPhone, {0, 0, 150, 300}, 0},
    // Flipped about its left edge x = 100: (-100, 100)-(100, 200).
    {"Canvas/mirrored", kDesktop, {-100, 100, 200, 100}, 1},
    // 400x300 at the top-right, shrunk to 0.8 about that corner: (W-320, 0)-(W, 240).
    {"Canvas/panel", kDesktop, {960, 0, 320, 240}, 0.8f},
    {"Canvas/panel", kPhone, {1680, 0, 480, 360}, 1.2f},
    {"Canvas/panel", kTablet, {640 * kT, 0, 320 * kT, 240 * kT}, 0.8f * kT},
    // Laid out in the unscaled panel at (W-380, 220)-(W-20, 280), then scaled
    // with it about (W, 0): (W-304, 176)-(W-16, 224).
    {"Canvas/panel/button", kDesktop, {976, 176, 288, 48}, 0.8f},
    {"Canvas/panel/button", kPhone, {1704, 264, 432, 72}, 1.2f},
    {"Canvas/panel/button", kTablet, {656 * kT, 176 * kT, 288 * kT, 48 * kT}, 0.8f * kT},
    // No UIRect: fills the panel.
    {"Canvas/panel/filler", kPhone, {1680, 0, 480, 360}, 1.2f},
    // The canvas itself: the screen.
    {"Canvas", kTablet, {0, 0, 2048, 1536}, kT},
};

// Returns a copy, so the result outlives a layout passed in as a temporary, as most callers do. An
// empty result means that the object was not laid out, which some tests want to see.
std::optional<UiElement> element_at(const std::vector<UiElement>& layout, const std::string& path) {
    for (const UiElement& e : layout) {
        if (e.object->path() == path) return e;
    }
    return std::nullopt;
}

TEST(UiLayout, RectsFollowAnchorsOffsetsPivotAndScaleOnEveryScreen) {
    UiRig rig;
    rig.build(kScene);
    for (const LayoutCase& c : kCases) {
        SCOPED_TRACE(testing::PrintToString(c));
        // The screen is passed in and the scene is built only once, so this also shows that a
        // layout for one screen leaves nothing behind that alters the next.
        const auto layout = engine::layout_ui(rig.world(), c.screen);
        const auto found = element_at(layout, c.path);
        ASSERT_TRUE(found);
        // A thousandth of the screen's height: 0.72 px on the desktop, 1.08 on the phone and about
        // 1.5 on the tablet.
        const float tolerance = 1e-3f * (c.screen.height);
        EXPECT_NEAR(found->rect.x, c.rect.x, tolerance);
        EXPECT_NEAR(found->rect.y, c.rect.y, tolerance);
        EXPECT_NEAR(found->rect.w, c.rect.w, tolerance);
        EXPECT_NEAR(found->rect.h, c.rect.h, tolerance);
        if (c.px_per_unit > 0) {
            EXPECT_NEAR(found->scale.x, c.px_per_unit, 1e-4f);
            EXPECT_NEAR(found->scale.y, c.px_per_unit, 1e-4f);
        }
    }
}

TEST(UiLayout, UnevenScaleScalesContentPerAxis) {
    UiRig rig(kPhone);
    rig.build(kScene);
    const auto found = element_at(engine::layout_ui(rig.world()), "Canvas/corner_stretched");
    ASSERT_TRUE(found);
    // The phone's 1.5 px per unit times the object's own scale of 0.5 across and 2 down.
    EXPECT_FLOAT_EQ(found->scale.x, 0.75f);
    EXPECT_FLOAT_EQ(found->scale.y, 3.0f);
}

TEST(UiLayout, HierarchyOrderWithParentsAndNothingHiddenOrOutsideACanvas) {
    UiRig rig;
    rig.build(kScene);
    const auto layout = engine::layout_ui(rig.world());
    std::vector<std::string> paths;
    for (const UiElement& e : layout) paths.push_back(e.object->path());
    // "hidden" is inactive, which takes its child out as well, and "Loose" has a UIRect but no
    // canvas above it, so none of the three is here.
    const std::vector<std::string> expected = {"Canvas",
                                               "Canvas/top_left",
                                               "Canvas/bottom_right",
                                               "Canvas/top_bar",
                                               "Canvas/centre_half",
                                               "Canvas/corner_stretched",
                                               "Canvas/mirrored",
                                               "Canvas/panel",
                                               "Canvas/panel/button",
                                               "Canvas/panel/filler"};
    EXPECT_EQ(paths, expected);
    ASSERT_EQ(layout.size(), expected.size());
    // A parent is an index into this same list, and -1 marks a canvas at the top. Since parents
    // come first, an element's parent index is always less than its own.
    EXPECT_EQ(layout[0].parent, -1);
    EXPECT_EQ(layout[7].parent, 0);  // the panel sits in the canvas
    EXPECT_EQ(layout[8].parent, 7);  // its button in the panel
}

TEST(UiLayout, ScaleSetAtRunTimeMovesTheSubtree) {
    // The screen layout component rescales panels after the scene is built.
    UiRig rig;
    rig.build(kScene);
    // No frame is run between this change and the layout, so the layout must read the scale as it
    // is now.
    rig.at("Canvas/panel")->transform().set_local_scale({1, 1, 1});
    const auto found = element_at(engine::layout_ui(rig.world()), "Canvas/panel/button");
    ASSERT_TRUE(found);
    // Unscaled: (W-380, 220)-(W-20, 280) on the desktop.
    EXPECT_EQ(found->rect, (Rect{900, 220, 360, 60}));
}

TEST(UiLayout, CanvasesStackInHierarchyOrderAndNestedOnesStartOverAtTheScreen) {
    UiRig rig;
    rig.build(R"({"objects": [
      {"name": "HudA", "active": false, "components": {"Canvas": {}}},
      {"name": "HudB", "components": {"Canvas": {}}, "children": [
        {"name": "inner", "components": {"Canvas": {"reference_size": [640, 360]}}, "children": [
          {"name": "box", "components": {"UIRect": {"anchor_max": [0, 0],
              "offset_max": [100, 100]}}}]},
        {"name": "off", "components": {"Canvas": {}}, "children": [{"name": "unseen"}]}
      ]}]})");
    // A canvas that is switched off takes its subtree with it, so neither "off" nor "unseen" may
    // appear below.
    rig.component<engine::Canvas>("HudB/off").set_enabled(false);
    rig.at("HudA")->set_active(true);  // wakes after HudB, yet comes first in the hierarchy
    // An object made while running comes after those of the scene, so its canvas is laid out last.
    engine::GameObject& late = rig.world().create_object("Late");
    late.add_component<engine::Canvas>();

    const auto layout = engine::layout_ui(rig.world());
    std::vector<std::string> paths;
    for (const UiElement& e : layout) paths.push_back(e.object->path());
    EXPECT_EQ(paths,
              (std::vector<std::string>{"HudA", "HudB", "HudB/inner", "HudB/inner/box", "Late"}));
    const auto box = element_at(layout, "HudB/inner/box");
    ASSERT_TRUE(box);
    // The inner canvas works out its own scale from the whole screen: 720 / 360 = 2, so the 100
    // units of the box become 200 px. It takes nothing from the canvas around it.
    EXPECT_EQ(box->rect, (Rect{0, 0, 200, 200})) << "2 px per unit of a 360-unit-high canvas";
    EXPECT_EQ(box->parent, 2);
    // Though it sits inside HudB in the hierarchy, a nested canvas has no parent in the layout;
    // its box points to it at index 2.
    EXPECT_EQ(element_at(layout, "HudB/inner")->parent, -1);

    rig.world().destroy(*rig.at("HudA"));
    // The removal takes effect with this frame; after it the layout must no longer hold the
    // object.
    rig.frame();
    EXPECT_FALSE(element_at(engine::layout_ui(rig.world()), "HudA"));
}

TEST(UiLayout, DisabledCanvasAndEmptyScreenLayOutNothing) {
    UiRig rig;
    rig.build(kScene);
    // A screen without size, given here in place of the rig's own, must yield an empty list and
    // not elements of zero size.
    EXPECT_TRUE(engine::layout_ui(rig.world(), ScreenSize{0, 0}).empty());
    rig.component<engine::Canvas>("Canvas").set_enabled(false);
    EXPECT_TRUE(engine::layout_ui(rig.world()).empty());
}

TEST(UiLayout, CanvasWithoutAUsableReferenceHeightSaysSoAndUses720) {
    UiRig rig(kPhone);
    // Begun before the scene is built, as the complaint about the reference size is expected while
    // building. Exactly one line may come.
    LogCapture log;
    rig.build(R"({"objects": [{"name": "Canvas",
        "components": {"Canvas": {"reference_size": [1280, 0]}},
        "children": [{"name": "box", "components": {"UIRect": {"anchor_max": [0, 0],
            "offset_max": [100, 100]}}}]}]})");
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(log.contains("Canvas Canvas")) << log.lines()[0];
    const auto found = element_at(engine::layout_ui(rig.world()), "Canvas/box");
    ASSERT_TRUE(found);
    // With 720 in place of the unusable 0 the phone gives 1080 / 720 = 1.5 px per unit, so 100
    // units become 150 px.
    EXPECT_EQ(found->rect, (Rect{0, 0, 150, 150}));
}

}  // namespace
