/*
 * Plays scripted touches against small JSON scenes and checks what presses, holds, steers or keeps
 * a finger. Each rig.frame() call clears the last frame's input, applies the touches of its
 * callback, lets the UI claim fingers, then runs the world, so a lift in a later call counts as a
 * later frame. Results are read back as Bell counts, pointer owners and the axes and buttons of
 * Input. The button half runs at one pixel per canvas unit; the joystick half mostly uses a larger
 * screen, where pixels and units differ by 1.5.
 */
#include <gtest/gtest.h>

#include <glm/vec2.hpp>
#include <string>
#include <vector>

#include "platform/input/input.h"
#include "platform/ui/button.h"
#include "platform/ui/on_screen_controls.h"
#include "platform/ui/ui_components.h"
#include "support/test_world.h"
#include "ui/ui_rig.h"

namespace {

using engine::Input;
using testing_support::LogCapture;
using ui_testing::Bell;
using ui_testing::UiRig;

// Two buttons on a 1280x720 screen at the reference size, so canvas units are
// pixels: A over (100,100)-(300,200) rings BellA, B over (500,100)-(700,200)
// rings BellB.
const char* const kTwoButtons = R"({"objects": [
  {"name": "BellA", "components": {"Bell": {}}},
  {"name": "BellB", "components": {"Bell": {}}},
  {"name": "Canvas", "components": {"Canvas": {}}, "children": [
    {"name": "button_a", "components": {
       "UIRect": {"anchor_min": [0, 0], "anchor_max": [0, 0],
                  "offset_min": [100, 100], "offset_max": [300, 200]},
       "UIImage": {},
       "Button": {"target": "BellA", "component": "Bell", "operation": "ring"}}},
    {"name": "button_b", "components": {
       "UIRect": {"anchor_min": [0, 0], "anchor_max": [0, 0],
                  "offset_min": [500, 100], "offset_max": [700, 200]},
       "Button": {"target": "BellB", "component": "Bell", "operation": "ring"}}}
  ]}
]})";

// Screen points in pixels. The two inside A let a move stay on the button, and kOutside lies in
// the 200 pixel gap between A and B, over no UI at all.
constexpr glm::vec2 kInA{200, 150};
constexpr glm::vec2 kInA2{120, 110};
constexpr glm::vec2 kOnRightEdgeOfA{300, 150};  // the right edge belongs to what lies beyond
constexpr glm::vec2 kOutside{400, 150};
constexpr glm::vec2 kInB{600, 150};

// One scripted finger event. The finger defaults to 1, so the tables below can leave it out when a
// case needs a single finger.
struct Touch {
    enum Kind { Down, Move, Up } kind;
    glm::vec2 at;
    int finger = 1;
};
using Frame = std::vector<Touch>;

// Feeds a frame's touches to the input in list order, which lets a down and an up for the same
// finger share one frame. An empty frame sends nothing, so a finger that is down stays where it
// was.
void apply(Input& input, const Frame& frame) {
    for (const Touch& t : frame) {
        if (t.kind == Touch::Down) input.pointer_down(t.finger, t.at);
        if (t.kind == Touch::Move) input.pointer_move(t.finger, t.at);
        if (t.kind == Touch::Up) input.pointer_up(t.finger, t.at);
    }
}

// The ring counts are those expected after the last frame; before that frame both bells must still
// be silent.
struct PressCase {
    const char* name;
    std::vector<Frame> frames;
    int rings_a;
    int rings_b;
};

// The outer list of each case is frames and the inner one the touches within a frame. For example,
// "held and never lifted" has three frames: a down, an empty frame and a move to kInA2, so it ends
// with the finger still down and no ring.
const PressCase kPressCases[] = {
    {"tap inside", {{{Touch::Down, kInA}}, {{Touch::Up, kInA}}}, 1, 0},
    {"down and up within one frame", {{{Touch::Down, kInA}, {Touch::Up, kInA}}}, 1, 0},
    {"held and never lifted", {{{Touch::Down, kInA}}, {}, {{Touch::Move, kInA2}}}, 0, 0},
    {"dragged off and lifted outside",
     {{{Touch::Down, kInA}}, {{Touch::Move, kOutside}}, {{Touch::Up, kOutside}}},
     0,
     0},
    {"dragged off and back, lifted inside",
     {{{Touch::Down, kInA}},
      {{Touch::Move, kOutside}},
      {{Touch::Move, kInA2}},
      {{Touch::Up, kInA2}}},
     1,
     0},
    {"lifted on the right edge", {{{Touch::Down, kInA}}, {{Touch::Up, kOnRightEdgeOfA}}}, 0, 0},
    {"down outside, lifted inside",
     {{{Touch::Down, kOutside}}, {{Touch::Move, kInA}}, {{Touch::Up, kInA}}},
     0,
     0},
    {"down on one button, lifted on the other",
     {{{Touch::Down, kInB}}, {{Touch::Move, kInA}}, {{Touch::Up, kInA}}},
     0,
     0},
};

// A press needs both ends on the same button: the down picks the button and the place of the lift
// decides whether it rings. What happens in between, such as leaving and coming back, does not
// cancel it.
TEST(UiPointer, ButtonPressesWhenTheFingerThatWentDownOnItLiftsOverIt) {
    for (const PressCase& c : kPressCases) {
        SCOPED_TRACE(c.name);
        // A fresh rig per case, so rings and held fingers do not carry over from the previous row.
        UiRig rig;
        rig.build(kTwoButtons);
        // References into the live scene, so the counts read below are current after each frame.
        const Bell& a = rig.component<Bell>("BellA");
        const Bell& b = rig.component<Bell>("BellB");
        for (std::size_t i = 0; i < c.frames.size(); ++i) {
            rig.frame([&](Input& input) { apply(input, c.frames[i]); });
            // The last frame is left out because that is where a ring may be due. A case with one
            // frame skips this check altogether and is judged by its final counts.
            if (i + 1 < c.frames.size()) {
                EXPECT_EQ(a.rings + b.rings, 0) << "pressed before the finger lifted, frame " << i;
            }
        }
        EXPECT_EQ(a.rings, c.rings_a);
        EXPECT_EQ(b.rings, c.rings_b);
        rig.frame();  // nothing is pressed again afterwards
        EXPECT_EQ(a.rings, c.rings_a);
        EXPECT_EQ(b.rings, c.rings_b);
    }
}

// Fingers are tracked by id, so lifting one neither presses nor releases what the other holds.
TEST(UiPointer, TwoFingersOnTwoButtonsPressEachOnItsOwnLift) {
    UiRig rig;
    rig.build(kTwoButtons);
    const Bell& a = rig.component<Bell>("BellA");
    const Bell& b = rig.component<Bell>("BellB");
    rig.frame([](Input& in) {
        in.pointer_down(1, kInA);
        in.pointer_down(2, kInB);
    });
    // The lift is at kInA2, not where the finger went down, which still counts because both points
    // are within A.
    rig.frame([](Input& in) { in.pointer_up(1, kInA2); });
    EXPECT_EQ(a.rings, 1);
    EXPECT_EQ(b.rings, 0);
    // Finger 2 leaves B and returns while A's press is already over. B must still remember its
    // finger, and A must not ring a second time.
    rig.frame([](Input& in) { in.pointer_move(2, kOutside); });
    rig.frame([](Input& in) { in.pointer_move(2, kInB); });
    rig.frame([](Input& in) { in.pointer_up(2, kInB); });
    EXPECT_EQ(a.rings, 1);
    EXPECT_EQ(b.rings, 1);
}

// Ownership is how the UI tells the rest of the program which fingers are taken: the owner is the
// address of the component that claimed the finger, or null when nobody did.
TEST(UiPointer, FingersTheUiTakesAreClaimedAndOthersAreLeftForTheWorld) {
    UiRig rig;
    rig.build(kTwoButtons);
    rig.frame([](Input& in) {
        in.pointer_down(1, kInA);
        in.pointer_down(2, kOutside);
    });
    // A hard check, because the next lines dereference the result of pointer().
    ASSERT_EQ(rig.input.pointers().size(), 2u);
    EXPECT_EQ(rig.input.pointer(1)->owner, &rig.component<engine::Button>("Canvas/button_a"));
    EXPECT_EQ(rig.input.pointer(2)->owner, nullptr);

    // A finger something else already took is not the UI's.
    const int other = 0;
    // The owner is set inside the callback, after the down but before the UI's pass in the same
    // frame. Any address other than null marks the finger as taken, so a plain int will do.
    rig.frame([&](Input& in) {
        in.pointer_down(3, kInB);
        in.pointer(3)->owner = &other;
    });
    // Down and lift are both over B, which would ring if the UI had claimed the finger after all.
    rig.frame([](Input& in) { in.pointer_up(3, kInB); });
    EXPECT_EQ(rig.component<Bell>("BellB").rings, 0);
}

// Hiding can happen at the button, at its canvas object or by disabling either component; in all
// four cases a full tap must leave the bell silent.
TEST(UiPointer, HiddenOrDisabledButtonsTakeNoTouches) {
    struct Case {
        const char* name;
        // A plain function pointer is enough since the lambdas below capture nothing.
        void (*hide)(UiRig&);
    };
    const Case cases[] = {
        {"button inactive", [](UiRig& r) { r.at("Canvas/button_a")->set_active(false); }},
        {"canvas object inactive", [](UiRig& r) { r.at("Canvas")->set_active(false); }},
        {"canvas disabled",
         [](UiRig& r) { r.component<engine::Canvas>("Canvas").set_enabled(false); }},
        {"button disabled",
         [](UiRig& r) { r.component<engine::Button>("Canvas/button_a").set_enabled(false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UiRig rig;
        rig.build(kTwoButtons);
        // Hidden before the first frame, so the button is already out of reach when the finger
        // goes down.
        c.hide(rig);
        rig.frame([](Input& in) { in.pointer_down(1, kInA); });
        rig.frame([](Input& in) { in.pointer_up(1, kInA); });
        // Just the ring is compared here, not the owner. With the Button component disabled, the
        // UIImage on the same object is still enabled, so who holds the finger is a separate
        // question.
        EXPECT_EQ(rig.component<Bell>("BellA").rings, 0);
    }

    // Hidden: the world behind gets the finger.
    UiRig rig;
    rig.build(kTwoButtons);
    // Deactivating the object takes its UIImage away along with its Button, so nothing is left at
    // that point to claim the finger.
    rig.at("Canvas/button_a")->set_active(false);
    rig.frame([](Input& in) { in.pointer_down(1, kInA); });
    EXPECT_EQ(rig.input.pointer(1)->owner, nullptr);
}

// A claim ends when its button is hidden and does not come back with it. Otherwise a button shown
// again under a resting finger would ring on a lift that began before it was hidden.
TEST(UiPointer, ButtonHiddenUnderTheFingerLetsItGoUnpressed) {
    UiRig rig;
    rig.build(kTwoButtons);
    engine::GameObject& button = *rig.at("Canvas/button_a");
    rig.frame([](Input& in) { in.pointer_down(1, kInA); });
    button.set_active(false);
    // This frame lets the UI's pass see the button while it is hidden. Hiding and showing it
    // between two passes would leave the pass nothing to notice.
    rig.frame();
    button.set_active(true);  // back before the lift: the finger is not its own any more
    rig.frame([](Input& in) { in.pointer_up(1, kInA); });
    EXPECT_EQ(rig.component<Bell>("BellA").rings, 0);
}

// Overlapping things at (100,100)-(300,200) and beyond, later ones on top.
const char* const kStacked = R"({"objects": [
  {"name": "BellUnder", "components": {"Bell": {}}},
  {"name": "BellOver", "components": {"Bell": {}}},
  {"name": "BellIcon", "components": {"Bell": {}}},
  {"name": "Canvas", "components": {"Canvas": {}}, "children": [
    {"name": "under", "components": {
       "UIRect": {"anchor_max": [0, 0], "offset_min": [100, 100], "offset_max": [300, 200]},
       "Button": {"target": "BellUnder", "component": "Bell", "operation": "ring"}}},
    {"name": "over", "components": {
       "UIRect": {"anchor_max": [0, 0], "offset_min": [200, 100], "offset_max": [400, 200]},
       "Button": {"target": "BellOver", "component": "Bell", "operation": "ring"}},
     "children": [
       {"name": "icon", "components": {
          "UIRect": {"anchor_min": [1, 0], "anchor_max": [1, 1], "offset_min": [0, 0],
                     "offset_max": [50, 0]},
          "UIImage": {}}},
       {"name": "caption", "components": {
          "UIRect": {"anchor_min": [0, 1], "anchor_max": [1, 1], "offset_max": [0, 40]},
          "UIText": {"text": "Go"}}}
     ]},
    {"name": "icon_button", "components": {
       "UIRect": {"anchor_max": [0, 0], "offset_min": [600, 100], "offset_max": [700, 200]},
       "Button": {"target": "BellIcon", "component": "Bell", "operation": "ring"}}},
    {"name": "veil", "components": {
       "UIRect": {"anchor_max": [0, 0], "offset_min": [550, 0], "offset_max": [1280, 720]},
       "UIImage": {"color": [0, 0, 0, 0.5]}}}
  ]}
]})";

// The setup may be null when the scene is used as it stands. The three counts are in the order of
// the bells, and claimed says whether the finger has an owner after the down.
struct StackCase {
    const char* name;
    glm::vec2 at;
    void (*setup)(UiRig&);
    int under, over, icon;
    bool claimed;
};

// The points follow from the rects. The icon hangs off the right edge of "over" at x 400 to 450,
// so (420,150) hits it and not its parent's rect. The caption lies below at y 200 to 240, so
// (250,220) hits text alone. The veil starts at x 550 and comes last, so it covers icon_button at
// (650,150).
const StackCase kStackCases[] = {
    {"only the lower button there", {150, 150}, nullptr, 1, 0, 0, true},
    {"both there: the later one", {250, 150}, nullptr, 0, 1, 0, true},
    {"both there, the later one hidden",
     {250, 150},
     [](UiRig& r) { r.at("Canvas/over")->set_active(false); },
     1,
     0,
     0,
     true},
    {"an image inside a button presses it", {420, 150}, nullptr, 0, 1, 0, true},
    {"a text catches nothing", {250, 220}, nullptr, 0, 0, 0, false},
    {"an image over a button keeps the touch", {650, 150}, nullptr, 0, 0, 0, true},
    {"an image that catches nothing lets it through",
     {650, 150},
     [](UiRig& r) { r.component<engine::UIImage>("Canvas/veil").raycast_target = false; },
     0,
     0,
     1,
     true},
    {"a bare image still keeps the touch from the world", {900, 500}, nullptr, 0, 0, 0, true},
};

// Claiming and pressing are separate results: the veil takes the finger yet rings nothing, while
// the icon passes its touch to the Button on its parent.
TEST(UiPointer, TopmostThingUnderTheFingerTakesIt) {
    for (const StackCase& c : kStackCases) {
        SCOPED_TRACE(c.name);
        UiRig rig;
        rig.build(kStacked);
        // Runs after the build and before the first frame, so the change is in force when the
        // finger goes down.
        if (c.setup) c.setup(rig);
        rig.frame([&](Input& in) { in.pointer_down(1, c.at); });
        // Checked between down and lift, while the finger is still on the screen.
        EXPECT_EQ(rig.input.pointer(1)->owner != nullptr, c.claimed);
        rig.frame([&](Input& in) { in.pointer_up(1, c.at); });
        EXPECT_EQ(rig.component<Bell>("BellUnder").rings, c.under);
        EXPECT_EQ(rig.component<Bell>("BellOver").rings, c.over);
        EXPECT_EQ(rig.component<Bell>("BellIcon").rings, c.icon);
    }
}

// The press fails at the moment of use, not at load, so the report must name the button and come
// once per press, with nothing added in later frames.
TEST(UiPointer, AFailedPressSaysWhyOnce) {
    // Sound at load; its target goes during the game.
    UiRig rig;
    rig.build(R"({"objects": [{"name": "Bell", "components": {"Bell": {}}},
        {"name": "Canvas", "components": {"Canvas": {}}, "children": [
        {"name": "button_broken", "components": {"Button": {"target": "Bell", "component": "Bell",
                                                            "operation": "ring"}}}]}]})");
    // Followed by a frame of its own, so the bell is gone before the button is pressed.
    rig.world().destroy(*rig.at("Bell"));
    rig.frame();
    // Capture begins here, so lines logged by the load or by the destroy are not counted below.
    LogCapture log;
    // The button has no UIRect in its JSON, and the point (5,5) still lands on it.
    rig.frame([](Input& in) { in.pointer_down(1, {5, 5}); });
    rig.frame([](Input& in) { in.pointer_up(1, {5, 5}); });
    rig.frame();
    // A hard check, since the message below reads the first line. The count is taken after an
    // extra idle frame, which would show a report repeated per frame.
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(log.contains("Canvas/button_broken has no target")) << log.lines()[0];
}

// Being pressed is a matter of the moment: it needs a finger that went down on the button and is
// over it now. It turns off and on as the finger leaves and returns, unlike the claim, which lasts
// through the drag.
TEST(UiPointer, PressedTintFollowsTheFingerOverTheButton) {
    UiRig rig;
    rig.build(kTwoButtons);
    const auto& a = rig.component<engine::Button>("Canvas/button_a");
    rig.frame([](Input& in) { in.pointer_down(1, kInA); });
    EXPECT_TRUE(rig.ui.pressed(a));
    rig.frame([](Input& in) { in.pointer_move(1, kOutside); });
    EXPECT_FALSE(rig.ui.pressed(a));
    rig.frame([](Input& in) { in.pointer_move(1, kInA2); });
    EXPECT_TRUE(rig.ui.pressed(a));
    rig.frame([](Input& in) { in.pointer_up(1, kInA2); });
    // The lift is inside the button, so it presses; the tint still ends in that same frame.
    EXPECT_FALSE(rig.ui.pressed(a));
}

// ---- On-screen stick and button -------------------------------------------

TEST(UiJoystick, DeflectionTable) {
    // Offset and radius share one unit, so the function works on their ratio and the result does
    // not depend on the screen scale.
    struct Case {
        glm::vec2 offset, radius;
        float dead_zone;
        glm::vec2 expected;
    };
    // Length beyond the dead zone is rescaled to run from 0 to 1 and the direction is kept. For
    // (300,300) the ratio is (3,3), about 4.24 long; it is cut to length 1, which gives 0.7071 on
    // each axis, and y changes sign because screen y grows downwards.
    const Case cases[] = {
        {{0, 0}, {100, 100}, 0.1f, {0, 0}},
        {{5, 0}, {100, 100}, 0.1f, {0, 0}},       // inside the dead zone
        {{10, 0}, {100, 100}, 0.1f, {0, 0}},      // on its edge
        {{55, 0}, {100, 100}, 0.1f, {0.5f, 0}},   // (0.55 - 0.1) / 0.9
        {{0, 55}, {100, 100}, 0.1f, {0, -0.5f}},  // down the screen is down the axis
        {{0, -200}, {100, 100}, 0.1f, {0, 1}},    // past the rim: full, no more
        {{300, 300}, {100, 100}, 0.1f, {0.70710678f, -0.70710678f}},
        {{30, -40}, {100, 100}, 0.0f, {0.3f, 0.4f}},  // no dead zone: linear
        {{50, 0}, {50, 100}, 0.0f, {1, 0}},           // radius per axis
        {{50, 0}, {0, 100}, 0.0f, {0, 0}},            // no travel, no output
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "offset " << c.offset.x << "," << c.offset.y);
        // Compared with a tolerance, since results such as (0.55 - 0.1) / 0.9 are not exact in
        // floats.
        const glm::vec2 v = engine::joystick_deflection(c.offset, c.radius, c.dead_zone);
        EXPECT_NEAR(v.x, c.expected.x, 1e-5f);
        EXPECT_NEAR(v.y, c.expected.y, 1e-5f);
    }
}

// A 2:1 phone, 1.5 px per canvas unit. The stick's centre is (190, 530)
// units = (285, 795) px and its radius 100 units = 150 px; the jump button
// covers (1800, 720)-(2100, 1020) px.
const char* const kDriving = R"({"objects": [
  {"name": "Canvas", "components": {"Canvas": {}}, "children": [
    {"name": "stick", "components": {
       "UIRect": {"anchor_min": [0, 1], "anchor_max": [0, 1],
                  "offset_min": [40, -340], "offset_max": [340, -40]},
       "OnScreenJoystick": {"radius": 100, "dead_zone": 0.1}}},
    {"name": "jump", "components": {
       "UIRect": {"anchor_min": [1, 1], "anchor_max": [1, 1],
                  "offset_min": [-240, -240], "offset_max": [-40, -40]},
       "OnScreenButton": {"button": "Jump"}}}
  ]}
]})";

// Touch points in pixels of the 2160x1080 screen: the stick's centre and the middle of the jump
// button.
constexpr glm::vec2 kStick{285, 795};
constexpr glm::vec2 kJump{1950, 870};

// Follows two fingers through one session: both go down together, the stick is pushed past its
// rim, jump is let go, the stick falls back into its dead zone and is finally released.
TEST(UiJoystick, OneThumbSteersWhileTheOtherHoldsJump) {
    UiRig rig({2160, 1080});
    rig.build(kDriving);
    const auto& stick = rig.component<engine::OnScreenJoystick>("Canvas/stick");
    const auto& jump = rig.component<engine::OnScreenButton>("Canvas/jump");
    Input& input = rig.input;

    rig.frame([](Input& in) {
        // 82.5 px / 1.5 = 55 units, a ratio of 0.55 to the radius; (0.55 - 0.1) / 0.9 = 0.5.
        in.pointer_down(1, kStick + glm::vec2(82.5f, 0));  // 55 units right: 0.5 past the dead zone
        in.pointer_down(2, kJump);
    });
    EXPECT_NEAR(input.axis("Horizontal"), 0.5f, 1e-5f);
    EXPECT_EQ(input.axis("Vertical"), 0.0f);
    EXPECT_TRUE(input.button("Jump"));
    EXPECT_TRUE(input.button_down("Jump"));
    EXPECT_TRUE(stick.held);
    EXPECT_TRUE(jump.held);
    // Each control owns its own finger, so moves of finger 1 cannot reach the jump button.
    EXPECT_EQ(input.pointer(1)->owner, &stick);
    EXPECT_EQ(input.pointer(2)->owner, &jump);

    rig.frame([](Input& in) { in.pointer_move(1, kStick + glm::vec2(0, -300)); });  // two radii up
    EXPECT_NEAR(input.axis("Horizontal"), 0.0f, 1e-6f);
    EXPECT_NEAR(input.axis("Vertical"), 1.0f, 1e-6f);
    // The knob is kept in canvas units, so the rim is at 100 and not at 150 px. It is negative
    // here because knob follows the screen, with y downwards, while the axis above reads +1.
    EXPECT_NEAR(stick.knob.y, -100.0f, 1e-3f) << "the knob stops at the rim";
    EXPECT_TRUE(input.button("Jump"));
    EXPECT_FALSE(input.button_down("Jump")) << "down only in the frame it went down";

    rig.frame([](Input& in) { in.pointer_up(2, kJump); });
    EXPECT_FALSE(input.button("Jump"));
    EXPECT_FALSE(jump.held);
    EXPECT_NEAR(input.axis("Vertical"), 1.0f, 1e-6f) << "steering goes on";

    // 6 px / 1.5 = 4 units, a ratio of 0.04 and below the dead zone of 0.1. The axes read exactly
    // zero, yet the stick stays held, because held depends on the finger and not on the
    // deflection.
    rig.frame([](Input& in) { in.pointer_move(1, kStick + glm::vec2(6, 0)); });  // 4 units
    EXPECT_EQ(input.axis("Horizontal"), 0.0f);
    EXPECT_EQ(input.axis("Vertical"), 0.0f);
    EXPECT_TRUE(stick.held);

    // A full diagonal push right before the lift, so the zeros below come from the release and not
    // from a finger that was already near the centre.
    rig.frame([](Input& in) { in.pointer_move(1, kStick + glm::vec2(-150, 150)); });
    rig.frame([](Input& in) { in.pointer_up(1, kStick + glm::vec2(-150, 150)); });
    EXPECT_EQ(input.axis("Horizontal"), 0.0f);
    EXPECT_EQ(input.axis("Vertical"), 0.0f);
    EXPECT_FALSE(stick.held);
    EXPECT_EQ(stick.knob, glm::vec2(0.0f));
}

// Claims are made on the down alone: sliding onto the stick does not start steering, and a stick
// that has its finger ignores the direction of a second one.
TEST(UiJoystick, StickTakesOnlyAFingerThatWentDownOnIt) {
    UiRig rig({2160, 1080});
    rig.build(kDriving);
    Input& input = rig.input;
    // Down beside the stick, then slid onto it.
    rig.frame([](Input& in) { in.pointer_down(1, {1000, 100}); });
    // 150 px is a full radius to the right, so Horizontal would read 1 if the stick had picked
    // this finger up.
    rig.frame([](Input& in) { in.pointer_move(1, kStick + glm::vec2(150, 0)); });
    EXPECT_EQ(input.axis("Horizontal"), 0.0f);
    // A second finger on a held stick is taken but does not steer.
    rig.frame([](Input& in) { in.pointer_down(2, kStick + glm::vec2(0, -150)); });
    // Finger 2 holds the stick fully up. Finger 3 lands at the left rim and would pull Horizontal
    // to -1 if it steered; it still gets an owner, so the world behind does not react to it.
    rig.frame([](Input& in) { in.pointer_down(3, kStick + glm::vec2(-150, 0)); });
    EXPECT_NEAR(input.axis("Vertical"), 1.0f, 1e-6f);
    EXPECT_EQ(input.axis("Horizontal"), 0.0f);
    EXPECT_NE(input.pointer(3)->owner, nullptr);
}

// Both fingers stay down throughout, so the release has to come from hiding the canvas. Without it
// the axis and the button would stay on with no visible control to let them go.
TEST(UiJoystick, HidingAHeldStickOrButtonLetsGo) {
    UiRig rig({2160, 1080});
    rig.build(kDriving);
    Input& input = rig.input;
    rig.frame([](Input& in) {
        in.pointer_down(1, kStick + glm::vec2(150, 0));
        in.pointer_down(2, kJump);
    });
    // Hard checks that both controls are really in use; otherwise the zeros at the end would prove
    // nothing.
    ASSERT_NEAR(input.axis("Horizontal"), 1.0f, 1e-6f);
    ASSERT_TRUE(input.button("Jump"));
    rig.at("Canvas")->set_active(false);
    rig.frame();
    EXPECT_EQ(input.axis("Horizontal"), 0.0f);
    EXPECT_FALSE(input.button("Jump"));
}

// The component that set the axis no longer exists when the value must be cleared, so the release
// cannot rely on the stick itself still being found in the scene.
TEST(UiJoystick, DestroyedStickLetsGoOfItsAxes) {
    UiRig rig({2160, 1080});
    rig.build(kDriving);
    rig.frame([](Input& in) { in.pointer_down(1, kStick + glm::vec2(0, 150)); });
    // The finger is 150 px below the centre, a full radius down, and down the screen reads as -1.
    ASSERT_NEAR(rig.input.axis("Vertical"), -1.0f, 1e-6f);
    rig.world().destroy(*rig.at("Canvas/stick"));
    rig.frame();
    EXPECT_EQ(rig.input.axis("Vertical"), 0.0f);
}

// A quick tap can begin and end between two frames. The button still has to read as down for one
// frame, or game code that polls it would miss the tap.
TEST(UiJoystick, TapWithinOneFrameHoldsTheButtonForThatFrame) {
    UiRig rig({2160, 1080});
    rig.build(kDriving);
    Input& input = rig.input;
    rig.frame([](Input& in) {
        in.pointer_down(1, kJump);
        in.pointer_up(1, kJump);
    });
    EXPECT_TRUE(input.button_down("Jump"));
    EXPECT_TRUE(input.button("Jump"));
    rig.frame();
    EXPECT_FALSE(input.button("Jump"));
}

// The button is held as long as some finger is on it, so the first lift must not release it for
// the other.
TEST(UiJoystick, TwoFingersOnOneButtonHoldItUntilTheLastLifts) {
    UiRig rig({2160, 1080});
    rig.build(kDriving);
    rig.frame([](Input& in) { in.pointer_down(1, kJump); });
    // The shift of 20 px stays well inside the button, so this finger is claimed by it too.
    rig.frame([](Input& in) { in.pointer_down(2, kJump + glm::vec2(20, 20)); });
    rig.frame([](Input& in) { in.pointer_up(1, kJump); });
    EXPECT_TRUE(rig.input.button("Jump"));
    rig.frame([](Input& in) { in.pointer_up(2, kJump); });
    EXPECT_FALSE(rig.input.button("Jump"));
}

// Lets go of all held controls at once, while the fingers are still down.
TEST(UiJoystick, CancelAllCentresAndReleases) {
    UiRig rig({2160, 1080});
    rig.build(kDriving);
    rig.frame([](Input& in) {
        in.pointer_down(1, kStick + glm::vec2(150, 0));
        in.pointer_down(2, kJump);
    });
    // Called outside rig.frame(), and no frame follows: the axis, the button and the held flag
    // must be cleared by the call itself.
    rig.ui.cancel_all(rig.input);
    EXPECT_EQ(rig.input.axis("Horizontal"), 0.0f);
    EXPECT_FALSE(rig.input.button("Jump"));
    EXPECT_FALSE(rig.component<engine::OnScreenJoystick>("Canvas/stick").held);
}

// Bad values are replaced at load, so later code can count on a radius above zero and a dead zone
// below 1. A dead zone of 1 would make the rescaling divide by 1 - 1 = 0.
TEST(UiJoystick, BadSettingsAreReportedOnceAndReplaced) {
    UiRig rig;
    LogCapture log;
    rig.build(R"({"objects": [{"name": "Canvas", "components": {"Canvas": {}}, "children": [
        {"name": "stick", "components": {"OnScreenJoystick": {"radius": 0, "dead_zone": 2}}},
        {"name": "nameless", "components": {"OnScreenButton": {"button": ""}}}]}]})");
    // One line per fault: the zero radius, the dead zone of 2 and the empty button name.
    EXPECT_EQ(log.lines().size(), 3u);
    const auto& stick = rig.component<engine::OnScreenJoystick>("Canvas/stick");
    // The radius goes back to a usable size, while the dead zone of 2 comes down to 0.9, which
    // leaves the last tenth of the travel to steer with.
    EXPECT_EQ(stick.radius, 100.0f);
    EXPECT_FLOAT_EQ(stick.dead_zone, 0.9f);
    rig.frame();
    EXPECT_EQ(log.lines().size(), 3u) << "nothing more in later frames";
}

}  // namespace
