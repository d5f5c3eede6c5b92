/*
 * Parses short texts into an InputScript and plays them into a test world's input state, checking
 * what each command does and when. parse yields either a script or an error string. apply_due is
 * then called with rising times; it returns an empty string while all is well, and the tests read
 * the same engine::Input back right after it. Where single frames matter the order is begin_frame,
 * apply_due, the checks, then run_frame. A Doorbell component stands at the far end of a scene's
 * control to show that a press arrived.
 */
#include "app/runner/input_script.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <variant>
#include <vector>

#include "support/test_world.h"

namespace {

using engine::Key;
using game::InputScript;

// The receiver of a control: counts the calls of its one operation.
class Doorbell : public engine::Component {
public:
    int rings = 0;
    static void describe(engine::ClassBuilder<Doorbell>& c) {
        // The name given here is the one the scene's Button refers to in its "operation" field, so
        // the two strings must stay the same.
        c.operation("ring", &Doorbell::ring);
    }
    void ring() { ++rings; }
};

// For texts meant to be valid. A parse error is recorded as a failure without stopping the test,
// and an empty script is handed back so that the caller still has an object to work with. That
// fallback relies on empty text parsing without error, as std::get would throw otherwise.
InputScript parsed(const std::string& text) {
    auto result = InputScript::parse(text, "moves.txt");
    if (auto* error = std::get_if<std::string>(&result)) {
        ADD_FAILURE() << *error;
        return std::get<InputScript>(InputScript::parse("", "moves.txt"));
    }
    // std::get gives a reference into the local variant, so without the move the script would be
    // copied out.
    return std::move(std::get<InputScript>(result));
}

class InputScriptTest : public ::testing::Test {
protected:
    // The component has to be registered before a test builds its scene, because the scene names
    // it as "Doorbell".
    InputScriptTest() { fixture.registry().add<Doorbell>("Doorbell"); }

    // A bell and a control named `control` that rings it; the control can start inactive.
    Doorbell& scene_with_control(const std::string& control, bool active = true) {
        // The bell is listed first so that it is the root at index 0, which the return below
        // depends on. The button finds it by the name "Bell".
        const auto roots = fixture.build(R"({"objects": [
          {"name": "Bell", "components": {"Doorbell": {}}},
          {"name": "Canvas", "children": [
            {"name": ")" + control + R"(", "active": )" +
                                         (active ? "true" : "false") + R"(,
             "components": {"Button": {"target": "Bell", "component": "Doorbell",
                                       "operation": "ring"}}}]}
        ]})");
        return *roots.at(0)->get_component<Doorbell>();
    }

    testing_support::TestWorld fixture;
};

TEST_F(InputScriptTest, EventsFireAtTheirTimeAndNotBefore) {
    Doorbell& bell = scene_with_control("button_back");
    // Out of time order on purpose; comments and blank lines between.
    InputScript script = parsed(
        "# a short drive\n"
        "at 4 axis Vertical 1 for 2.5\n"
        "\n"
        "   # indented comment\n"
        "at 3 key R\n"
        "  at 2.5   press   button_back  \n");
    engine::Input& input = fixture.input();
    // A quarter second is exact in binary, so the comparisons with 2.5, 3.0, 4.0 and 6.5 below
    // need no tolerance. The 32 frames reach 8 s, past the last release.
    const double dt = 0.25;
    for (int frame = 1; frame <= 32; ++frame) {
        const double now = frame * dt;
        SCOPED_TRACE("frame ending at " + std::to_string(now));
        // Starts a new frame of input. The key pressed at 3.0 has to read as up again at 3.25.
        input.begin_frame();
        ASSERT_EQ(script.apply_due(fixture.world(), input, now), "");
        // Checked before run_frame, so the press has to ring the bell within apply_due itself, and
        // it must not ring again in later frames.
        EXPECT_EQ(bell.rings, now >= 2.5 ? 1 : 0);
        EXPECT_EQ(input.key_down(Key::R), now == 3.0) << "down for that frame only";
        // The hold includes its start and excludes its end: it reads 1 at 4.0 and is already back
        // to 0 at 6.5, which is 4 plus 2.5.
        EXPECT_EQ(input.axis("Vertical"), now >= 4.0 && now < 6.5 ? 1.0f : 0.0f);
        fixture.world().run_frame(static_cast<float>(dt));
    }
    EXPECT_TRUE(script.finished());
}

// Holds that overlap: the later one holds the axis until its own end, the
// earlier one's end letting go of nothing.
TEST_F(InputScriptTest, TheLaterOfTwoOverlappingHoldsKeepsTheAxis) {
    // The vertical holds run from 1 to 4 and from 2 to 6, so 4.2 falls after the first one's end
    // and must still read -1. The horizontal ones are written out of order and touch at 5, where
    // one ends just as the other starts.
    InputScript script = parsed(
        "at 1 axis Vertical 1 for 3\n"
        "at 2 axis Vertical -1 for 4\n"
        "at 5 axis Horizontal 0.5 for 1\n"
        "at 4.5 axis Horizontal -0.5 for 0.5\n");
    engine::Input& input = fixture.input();
    const struct {
        double now;
        float vertical, horizontal;
    } steps[] = {{1.5, 1.0f, 0.0f},   {2.5, -1.0f, 0.0f}, {4.2, -1.0f, 0.0f},
                 {4.7, -1.0f, -0.5f}, {5.5, -1.0f, 0.5f}, {6.5, 0.0f, 0.0f}};
    for (const auto& step : steps) {
        // The steps jump over several event times, so one call has to work through everything that
        // fell due since the last. Between 4.7 and 5.5 that is both a release and a new hold at 5,
        // and the new hold must win.
        EXPECT_EQ(script.apply_due(fixture.world(), input, step.now), "");
        EXPECT_EQ(input.axis("Vertical"), step.vertical) << "at " << step.now;
        EXPECT_EQ(input.axis("Horizontal"), step.horizontal) << "at " << step.now;
    }
}

TEST_F(InputScriptTest, AnAxisHeldForNoTimeIsSetAndReleasedTogether) {
    InputScript script = parsed("at 1 axis Horizontal -0.5 for 0\nat 2 axis Horizontal -1 for 1\n");
    engine::Input& input = fixture.input();
    EXPECT_EQ(script.apply_due(fixture.world(), input, 1.0), "");
    EXPECT_EQ(input.axis("Horizontal"), 0.0f);
    EXPECT_FALSE(script.finished());
    // The call comes half a second late, yet the hold still ends at 3.0 below: its length counts
    // from the scripted 2, not from the call that applied it.
    EXPECT_EQ(script.apply_due(fixture.world(), input, 2.5), "");
    EXPECT_EQ(input.axis("Horizontal"), -1.0f);
    EXPECT_EQ(script.apply_due(fixture.world(), input, 3.0), "");
    EXPECT_EQ(input.axis("Horizontal"), 0.0f);
    EXPECT_TRUE(script.finished());
}

// The device's roll: set for good, or held for a while and then level again;
// a later tilt keeps the roll past an earlier one's end.
TEST_F(InputScriptTest, TiltSetsTheRollAndAHeldOneLevelsOut) {
    // The tilt of 30 would end at 7, but the one at 5 has replaced it, so 7.5 still reads 10. The
    // last line, held for no time, takes over from that lasting 10 and levels the roll at once.
    InputScript script = parsed(
        "at 1 tilt 15\n"
        "at 2 tilt -20.5 for 1\n"
        "at 4 tilt 30 for 3\n"
        "at 5 tilt 10\n"
        "at 8 tilt 5 for 0\n");
    engine::Input& input = fixture.input();
    const struct {
        double now;
        float tilt;
    } steps[] = {{0.5, 0.0f},  {1.5, 15.0f}, {2.5, -20.5f}, {3.5, 0.0f},
                 {4.5, 30.0f}, {5.5, 10.0f}, {7.5, 10.0f},  {8.0, 0.0f}};
    for (const auto& step : steps) {
        EXPECT_EQ(script.apply_due(fixture.world(), input, step.now), "");
        EXPECT_EQ(input.tilt(), step.tilt) << "at " << step.now;
    }
    EXPECT_TRUE(script.finished());
}

// A comment may follow a command: the same input as without it.
TEST_F(InputScriptTest, ACommentAfterACommandIsSkipped) {
    Doorbell& bell = scene_with_control("button_back");
    InputScript script = parsed(
        "at 1 press button_back # the garage's DRIVE\n"
        "at 1 key R    #a key\n"
        "at 1 axis Vertical -0.5 for 1 # reverse\n"
        "at 1 tap 10 20 #\n"
        "at 1 hold 30 40 for 2 ## two hashes\n"
        "at 1 drag 50 60 70 80 for 2\t# after a tab\n");
    engine::Input& input = fixture.input();
    ASSERT_EQ(script.apply_due(fixture.world(), input, 1.0), "");
    EXPECT_EQ(bell.rings, 1);
    EXPECT_TRUE(input.key_down(Key::R));
    EXPECT_EQ(input.axis("Vertical"), -0.5f);
    // One pointer each for the tap, the hold and the drag, all put down by the same call.
    EXPECT_EQ(input.pointers().size(), 3u);
    ASSERT_EQ(script.apply_due(fixture.world(), input, 2.0), "");
    EXPECT_EQ(input.axis("Vertical"), 0.0f);
}

TEST(InputScriptParseTest, BadLinesNameTheFileAndLine) {
    struct Case {
        std::string text;
        int line;
    };
    // Each text has one bad line, and blank and comment lines count towards its number. Names are
    // case-sensitive, so "key r" fails where "key R" passes. An axis value of 2 and tilts of 181
    // and -200 are out of range.
    const Case cases[] = {
        {"at 1 jump", 1},
        {"press button_back", 1},
        {"at", 1},
        {"# fine\n\nat soon press button_back", 3},
        {"at -1 press button_back", 1},
        {"at 1s press button_back", 1},
        {"at 1 press", 1},
        {"at 1 press a b", 1},
        {"at 1 key", 1},
        {"at 1 key Q", 1},
        {"at 1 key R\nat 2 key r", 2},
        {"at 1 axis Vertical 1", 1},
        {"at 1 axis Vertical 2 for 1", 1},
        {"at 1 axis Vertical up for 1", 1},
        {"at 1 axis Vertical 1 during 1", 1},
        {"at 1 axis Vertical 1 for -1", 1},
        {"at 1 axis Vertical 1 for", 1},
        // The game reads two axes; any other name would move nothing.
        {"at 1 axis Vertical 1 for 1\nat 2 axis Foo 1 for 2", 2},
        {"at 1 axis vertical 1 for 2", 1},
        {"at 1 press a\nat 2 press b\n\n# x\nat 3 wave", 5},
        {"at 1 tap 10", 1},
        {"at 1 tap 10 x", 1},
        {"at 1 tap 10 20 for 1", 1},
        {"at 1 hold 10 20", 1},
        {"at 1 hold 10 20 for -2", 1},
        {"at 1 drag 10 20 30 for 1", 1},
        {"at 1 drag 10 20 30 40 in 1", 1},
        {"at 1 tilt", 1},
        {"at 1 tilt left", 1},
        {"at 1 tilt 181", 1},
        {"at 1 tilt -200 for 1", 1},
        {"at 1 tilt 10 for", 1},
        {"at 1 tilt 10 during 1", 1},
        {"at 1 tilt 10 for -1", 1},
        // What a comment cuts off is missing.
        {"at 1 press # button_back", 1},
        {"at 1 axis Vertical 1 for #2", 1},
        {"at #1 press button_back", 1},
        {"at 1 press button_back # fine\nat 2 tap 10 # 20", 2},
        {"at 1 pad", 1},
        {"at 1 pad plug", 1},
        {"at 1 pad connect now", 1},
        {"at 1 pad axis LeftZ 1 for 1", 1},
        {"at 1 pad axis LeftX 2 for 1", 1},
        {"at 1 pad axis LeftX 1", 1},
        {"at 1 pad axis TriggerLeft 1 for -1", 1},
        {"at 1 pad button", 1},
        {"at 1 pad button Z", 1},
        {"at 1 pad button A for", 1},
        {"at 1 pad button A during 1", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto result = InputScript::parse(c.text, "moves.txt");
        const std::string* error = std::get_if<std::string>(&result);
        // Stops before the pointer is used, as get_if returns null when the text parsed after all.
        ASSERT_NE(error, nullptr);
        const std::string where = "moves.txt:" + std::to_string(c.line) + ":";
        EXPECT_TRUE(error->starts_with(where)) << *error;
    }
}

TEST_F(InputScriptTest, PressingAnAbsentOrInactiveControlNamesTheLine) {
    Doorbell& bell = scene_with_control("button_hidden", false);
    for (const std::string control : {"button_missing", "button_hidden"}) {
        SCOPED_TRACE(control);
        InputScript script = parsed("# first\n\nat 1 press " + control + "\n");
        // The name is looked up only when the press falls due: parsing accepts it, and at 0.5
        // there is no error yet.
        EXPECT_EQ(script.apply_due(fixture.world(), fixture.input(), 0.5), "");
        const std::string error = script.apply_due(fixture.world(), fixture.input(), 1.0);
        EXPECT_TRUE(error.starts_with("moves.txt:3:")) << error;
        EXPECT_NE(error.find(control), std::string::npos) << error;
    }
    EXPECT_EQ(bell.rings, 0);

    // A megabyte of name, NUL and all, is quoted as a short escaped prefix.
    const std::string huge = std::string(1 << 20, 'n') + std::string(1, '\0');
    InputScript script = parsed("at 1 press " + huge + "\n");
    const std::string error = script.apply_due(fixture.world(), fixture.input(), 1.0);
    EXPECT_TRUE(error.starts_with("moves.txt:1: no active control named \"nnnn"))
        << error.substr(0, 200);
    // The limit covers the whole message, so the name's length must not carry over into it.
    EXPECT_LT(error.size(), 200u) << error.substr(0, 200);
    EXPECT_EQ(error.find('\0'), std::string::npos);
}

TEST_F(InputScriptTest, MoreFingersDownAtOnceThanAScreenTakesStopTheRun) {
    struct Case {
        const char* name;
        std::string text;
        std::string error;  // empty: the script runs to its end
        std::size_t most_down;
    };
    std::string ten_holds;
    for (int i = 0; i < 10; ++i) ten_holds += "at 0.1 hold " + std::to_string(i) + " 5 for 1\n";
    std::string thousand_holds;
    for (int i = 0; i < 1000; ++i) thousand_holds += "at 0.1 hold 5 5 for 1\n";
    const Case cases[] = {
        {"ten at once", ten_holds, "", 10},
        {"an eleventh while ten are down", ten_holds + "at 0.5 tap 1 1\n", "moves.txt:11:", 10},
        {"another once they have gone", ten_holds + "at 2 tap 1 1\n", "", 10},
        // Each finger down costs work every frame: the cap bounds it.
        {"a thousand in one frame", thousand_holds, "moves.txt:11:", 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new world for each case, so that fingers still down when one script stops don't count
        // against the next.
        testing_support::TestWorld world;
        InputScript script = parsed(c.text);
        std::string error;
        std::size_t most_down = 0;
        // Sixty frames of 0.05 s make 3 s, enough for the holds to end at 1.1 and for the tap at 2
        // to come and go.
        for (int frame = 1; frame <= 60 && error.empty(); ++frame) {
            world.input().begin_frame();
            error = script.apply_due(world.world(), world.input(), frame * 0.05);
            // Also taken after the call that fails, which shows that the refused eleventh finger
            // was not added.
            most_down = std::max(most_down, world.input().pointers().size());
        }
        EXPECT_TRUE(error.starts_with(c.error)) << error;
        // Needed beside the check above, since every string starts with an empty one and an
        // unexpected error would pass there.
        EXPECT_EQ(error.empty(), c.error.empty()) << error;
        EXPECT_EQ(most_down, c.most_down);
    }
}

// Reads the script's fingers frame by frame as the UI would see them.
TEST_F(InputScriptTest, FingersTapHoldAndDragAcrossFrames) {
    InputScript script = parsed(
        "at 0.1 tap 10 20\n"
        "at 0.1 hold 500 400 for 0.3\n"
        "at 0.2 drag 100 600 300 600 for 0.2\n");
    engine::Input& input = fixture.input();
    struct Seen {
        int down = 0, up = 0;
        std::vector<float> drag_x;
        double hold_released_at = -1;
    } seen;
    for (int frame = 1; frame <= 60; ++frame) {
        const double now = frame * 0.05;
        input.begin_frame();
        ASSERT_EQ(script.apply_due(fixture.world(), input, now), "");
        for (const engine::Pointer& p : input.pointers()) {
            seen.down += p.pressed;
            seen.up += p.released;
            // The fingers are told apart by where they went down, as start stays put while
            // position moves.
            if (p.start == glm::vec2(100, 600)) seen.drag_x.push_back(p.position.x);
            if (p.start == glm::vec2(500, 400) && p.released) seen.hold_released_at = now;
            if (p.start == glm::vec2(10, 20)) {
                EXPECT_EQ(p.pressed, !p.released) << "a tap is down one frame, up the next";
            }
        }
        fixture.world().run_frame(0.05f);
    }
    EXPECT_EQ(seen.down, 3);
    EXPECT_EQ(seen.up, 3);
    // Down at 0.1 for 0.3, so up in the frame ending at 0.4. The tolerance only absorbs rounding;
    // one frame early or late would be off by 0.05.
    EXPECT_NEAR(seen.hold_released_at, 0.4, 1e-9);
    // Has to stop the test when it fails, because front and back must not be called on an empty
    // vector.
    ASSERT_GE(seen.drag_x.size(), 3u);
    EXPECT_FLOAT_EQ(seen.drag_x.front(), 100.0f);
    EXPECT_FLOAT_EQ(seen.drag_x.back(), 300.0f);
    EXPECT_TRUE(std::is_sorted(seen.drag_x.begin(), seen.drag_x.end()));
    EXPECT_TRUE(script.finished());
}

}  // namespace
