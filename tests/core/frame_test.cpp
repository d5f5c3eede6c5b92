/*
 * Checks the order of component callbacks, routines and physics steps within a frame, how frame
 * time turns into fixed steps, and the random generator's bounds. Components and two joined
 * services write words into a shared journal, which a test compares with the full expected list
 * after running frames of chosen length. Time left over after the last whole step of 0.02 s
 * carries into the next frame, so the expected lists depend on the frames run before. Clearing the
 * journal between frames separates what one frame did from the next.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/world.h"
#include "support/test_world.h"

namespace {

using engine::Component;
using engine::Routine;

// Points at the running fixture's list and is null between tests; components reach it through
// note() as they have no link to the fixture.
std::vector<std::string>* journal = nullptr;

// The world outlives a test body (its objects go in its destructor), so notes
// after the test are dropped.
void note(const std::string& what) {
    if (journal) journal->push_back(what);
}

// Declares every frame callback and writes each call into the journal.
class Recorder : public Component {
public:
    void awake() { note("awake"); }
    void start() {
        note("start");
        // The routine belongs to this component, which is why destroying the object is enough to
        // end its endless loop.
        start_routine(every_frame());
    }
    void fixed_update() { note("fixed_update"); }
    void update() { note("update"); }
    void late_update() { note("late_update"); }
    void on_gui() { note("on_gui"); }
    void on_destroy() { note("on_destroy"); }

private:
    // Waits before its first note, so the frame that runs start() shows no "routine"; the next
    // frame does, between update and late_update.
    Routine every_frame() {
        for (;;) {
            co_await engine::next_frame();
            note("routine");
        }
    }
};

// Creates a Recorder on a new object from inside update().
class Spawner : public Component {
public:
    bool spawned = false;
    void update() {
        // Without this guard a new Recorder would appear in each frame and the expected list for
        // the second frame would not hold.
        if (spawned) return;
        spawned = true;
        world().create_object("late").add_component<Recorder>();
    }
};

// Notes its name in every pass; Late declares an order after the default.
class Early : public Component {
public:
    void update() { note("early update"); }
    void late_update() { note("early late_update"); }
};
class Late : public Component {
public:
    // Early and Named declare no such constant and so take the default order, which sorts before
    // 5.
    static constexpr int kUpdateOrder = 5;
    void update() { note("late update"); }
    void late_update() { note("late late_update"); }
};
// Tells apart several objects of one class, which shows the order among equals.
class Named : public Component {
public:
    std::string name;
    void update() { note(name); }
};

class FrameTest : public ::testing::Test {
protected:
    // The journal is set before a test creates components, since awake() already writes to it
    // during add_component.
    void SetUp() override {
        journal = &calls;
        world().phases().join(engine::FramePhase::physics_step, "physics",
                              [](float) { note("physics"); });
        world().phases().join(engine::FramePhase::render, "render", [](float) { note("render"); });
    }
    void TearDown() override { journal = nullptr; }
    engine::World& world() { return fixture.world(); }

    // Members are destroyed in reverse order, so the list goes before the world. An on_destroy()
    // that runs in the world's destructor would write to a dead list if TearDown had not cleared
    // the pointer.
    testing_support::TestWorld fixture;
    std::vector<std::string> calls;
};

TEST_F(FrameTest, CallbacksRunInFrameOrder) {
    engine::GameObject& object = world().create_object("recorder");
    object.add_component<Recorder>();
    EXPECT_EQ(calls, (std::vector<std::string>{"awake"}));  // at creation

    calls.clear();
    world().run_frame(0.05f);  // two fixed steps, 0.01 s carried over
    EXPECT_EQ(calls,
              (std::vector<std::string>{"start", "fixed_update", "physics", "fixed_update",
                                        "physics", "update", "late_update", "render", "on_gui"}));

    calls.clear();
    // Only marks the object: on_destroy comes at the end of the next frame, though its other
    // callbacks stop at once.
    world().destroy(object);
    world().run_frame(0.03f);  // 0.04 s accumulated: two steps again
    EXPECT_EQ(calls, (std::vector<std::string>{"physics", "physics", "render", "on_destroy"}))
        << "a destroyed object leaves every pass and its routines stop at once; it goes at the "
           "end of the frame";
}

TEST_F(FrameTest, SteadyFrameWithRoutine) {
    world().create_object("recorder").add_component<Recorder>();
    // Takes up start() and the routine's first wait, so that the second frame shows the regular
    // sequence.
    world().run_frame(0.02f);
    calls.clear();
    world().run_frame(0.02f);
    EXPECT_EQ(calls, (std::vector<std::string>{"fixed_update", "physics", "update", "routine",
                                               "late_update", "render", "on_gui"}));
}

TEST_F(FrameTest, ObjectsCreatedDuringAPassJoinTheNextFrame) {
    world().create_object("spawner").add_component<Spawner>();
    // Half a step, so neither fixed_update nor physics appears in this frame.
    world().run_frame(0.01f);
    // Created in update(): woken at once, but no later pass of this frame sees it.
    EXPECT_EQ(calls, (std::vector<std::string>{"awake", "render"}));
    calls.clear();
    world().run_frame(0.01f);  // 0.02 s accumulated: one fixed step
    EXPECT_EQ(calls, (std::vector<std::string>{"start", "fixed_update", "physics", "update",
                                               "late_update", "render", "on_gui"}));
}

TEST_F(FrameTest, UpdateOrderOfTheClassWinsOverCreationOrder) {
    // Late is created first, on an object listed first, and still runs last.
    world().create_object("a").add_component<Late>();
    world().create_object("b").add_component<Named>().name = "first default";
    world().create_object("c").add_component<Early>();
    world().create_object("d").add_component<Named>().name = "second default";
    // The update pass finishes for all four components before late_update begins, and the order of
    // the class holds in both passes.
    world().run_frame(0.01f);
    EXPECT_EQ(calls, (std::vector<std::string>{"first default", "early update", "second default",
                                               "late update", "early late_update",
                                               "late late_update", "render"}))
        << "equal orders keep start order";
}

TEST_F(FrameTest, TimeScaleScalesDeltaAndFreezesAtZero) {
    int steps = 0;
    world().phases().join(engine::FramePhase::physics_step, "steps", [&steps](float step) {
        // The time scale changes how many steps run, not how long a step is.
        EXPECT_FLOAT_EQ(step, engine::Time::kFixedDeltaTime);
        ++steps;
    });
    world().time().time_scale = 0.5f;
    // 0.1 s at half speed is 0.05 s: two steps, with 0.01 s carried over.
    world().run_frame(0.1f);
    EXPECT_FLOAT_EQ(world().time().delta_time, 0.05f);
    EXPECT_NEAR(world().time().time, 0.05, 1e-6);
    EXPECT_EQ(steps, 2);

    world().time().time_scale = 0.0f;
    // Ten frames of 0.1 s add 1.0 s to the unscaled clock, making 1.1 s, while the scaled clock
    // stays at 0.05 s.
    for (int i = 0; i < 10; ++i) world().run_frame(0.1f);
    EXPECT_EQ(world().time().delta_time, 0.0f);
    EXPECT_NEAR(world().time().time, 0.05, 1e-6);
    EXPECT_NEAR(world().time().unscaled_time, 1.1, 1e-5);
    EXPECT_EQ(steps, 2) << "no physics steps while paused";
}

TEST_F(FrameTest, ManySmallFramesGiveOneStepPerFixedInterval) {
    int steps = 0;
    world().phases().join(engine::FramePhase::physics_step, "steps", [&steps](float) { ++steps; });
    // 10 s divided by 0.02 s is 500. The count is exact, so rounding in 1/60 and in the carried
    // remainder may neither lose a step nor add one.
    for (int i = 0; i < 600; ++i) world().run_frame(1.0f / 60.0f);  // 10 s
    EXPECT_EQ(steps, 500);
}

TEST(RandomTest, BoundsAndRepeatability) {
    engine::Random a(42);
    engine::Random b(42);
    bool saw_low = false;
    bool saw_high = false;
    for (int i = 0; i < 2000; ++i) {
        const int draw = a.range(3, 6);
        ASSERT_GE(draw, 3);
        ASSERT_LT(draw, 6) << "integer draws exclude the upper bound";
        saw_low |= draw == 3;
        saw_high |= draw == 5;
        // The two generators must draw in the same order with the same bounds; a draw from just
        // one would put them out of step.
        EXPECT_EQ(draw, b.range(3, 6));
        const float f = a.range(-1.5f, 2.5f);
        ASSERT_GE(f, -1.5f);
        ASSERT_LE(f, 2.5f);
        EXPECT_EQ(f, b.range(-1.5f, 2.5f));
    }
    EXPECT_TRUE(saw_low && saw_high);
    // An empty integer interval returns its bound rather than failing.
    EXPECT_EQ(a.range(7, 7), 7);
    EXPECT_EQ(a.range(2.0f, 2.0f), 2.0f) << "float draws include both bounds";
    // The wide range makes equal first draws from different seeds unlikely.
    EXPECT_NE(engine::Random(1).range(0, 1 << 30), engine::Random(2).range(0, 1 << 30));
}

}  // namespace
