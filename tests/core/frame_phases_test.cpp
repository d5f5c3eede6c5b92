/*
 * Drives a world frame by frame and compares the services and callbacks that ran with the expected
 * order, the seconds passed to them and the times recorded for them. Services join a phase of the
 * world by name; run_frame then calls them between the component callbacks, with the physics
 * phases repeated once per fixed step. A profile attached to the world sums what a part or service
 * took within one frame and answers percentile queries over the recorded frames. The last test
 * feeds a profile by hand, so its numbers do not depend on the machine.
 */
#include "platform/core/frame_phases.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/frame_profile.h"
#include "platform/core/world.h"
#include "support/test_world.h"

namespace {

using engine::FramePhase;

// Shares one list with the services of the test, so that component callbacks and phases appear in
// a single sequence.
class Ticker : public engine::Component {
public:
    // Must be set before the first frame, because the callbacks push through it without a check.
    std::vector<std::string>* out = nullptr;
    void fixed_update() { out->push_back("fixed_update"); }
    void update() { out->push_back("update"); }
    void late_update() { out->push_back("late_update"); }
    void on_gui() { out->push_back("on_gui"); }
};

TEST(FramePhasesTest, ServicesRunAtTheirPhaseInJoinOrder) {
    testing_support::TestWorld fixture;
    engine::World& world = fixture.world();
    std::vector<std::string> calls;
    // The returned callable keeps its own copy of the text, since the parameter is gone by the
    // time a frame runs, but refers to the one shared list.
    auto note = [&calls](std::string what) {
        return [&calls, what](float) { calls.push_back(what); };
    };
    // Joined out of frame order, and two services on one phase.
    world.phases().join(FramePhase::render, "draw", note("render"));
    world.phases().join(FramePhase::after_physics, "ragdoll", note("after_physics"));
    world.phases().join(FramePhase::physics_step, "physics", note("physics_step"));
    world.phases().join(FramePhase::before_physics, "crowd", note("before_physics:crowd"));
    world.phases().join(FramePhase::before_physics, "traffic", note("before_physics:traffic"));
    world.phases().join(FramePhase::before_render, "audio", note("before_render"));
    world.phases().join(FramePhase::input, "ui", note("input"));
    world.create_object("ticker").add_component<Ticker>().out = &calls;

    // One fixed step is 0.02 s, so this frame holds exactly one step and each name appears once.
    world.run_frame(0.02f);
    EXPECT_EQ(calls, (std::vector<std::string>{"input", "fixed_update", "before_physics:crowd",
                                               "before_physics:traffic", "physics_step",
                                               "after_physics", "update", "late_update",
                                               "before_render", "render", "on_gui"}));

    // Two fixed steps, each with its own physics phases; the others once.
    calls.clear();
    // The frame before left no remainder, so 0.04 s gives exactly two steps.
    world.run_frame(0.04f);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "physics_step"), 2);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "after_physics"), 2);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "render"), 1);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "input"), 1);
}

TEST(FramePhasesTest, LeavingStopsOnlyThatService) {
    engine::FramePhases phases;
    std::string calls;
    // The handle from join is what leave takes; the name alone does not end a service.
    const auto first = phases.join(FramePhase::render, "a", [&](float) { calls += "a"; });
    phases.join(FramePhase::render, "b", [&](float) { calls += "b"; });
    phases.run(FramePhase::render, 0.0f, nullptr);
    phases.leave(first);
    phases.leave(first);  // harmless again
    phases.run(FramePhase::render, 0.0f, nullptr);
    // The first run adds "ab", and the second, with the first service gone, adds "b".
    EXPECT_EQ(calls, "abb");
}

TEST(FramePhasesTest, DeltaIsTheStepInPhysicsPhasesAndTheFrameOtherwise) {
    testing_support::TestWorld fixture;
    engine::World& world = fixture.world();
    std::vector<float> step_dts;
    std::vector<float> render_dts;
    world.phases().join(FramePhase::after_physics, "s", [&](float dt) { step_dts.push_back(dt); });
    world.phases().join(FramePhase::render, "r", [&](float dt) { render_dts.push_back(dt); });
    // Scaling 0.08 s by 0.5 leaves 0.04 s of game time: two steps of 0.02 s, while the render
    // service gets the 0.04 s whole. Unscaled, the frame would have held four steps.
    world.time().time_scale = 0.5f;
    world.run_frame(0.08f);
    EXPECT_EQ(step_dts, (std::vector<float>{0.02f, 0.02f}));
    EXPECT_EQ(render_dts, (std::vector<float>{0.04f}));
}

TEST(FrameProfileTest, TimesEveryPartAndServicePerFrame) {
    testing_support::TestWorld fixture;
    engine::World& world = fixture.world();
    // Spins on the profile's own clock, so a call is sure to last at least 300 µs by the measure
    // that is tested.
    world.phases().join(FramePhase::physics_step, "busy", [](float) {
        const auto until = engine::FrameProfile::Clock::now() + std::chrono::microseconds(300);
        while (engine::FrameProfile::Clock::now() < until) {
        }
    });
    engine::FrameProfile profile;
    world.set_profile(&profile);
    for (int i = 0; i < 10; ++i) world.run_frame(0.04f);  // two steps a frame
    // The world holds a plain pointer to a local object, so it is detached here before the profile
    // goes out of scope.
    world.set_profile(nullptr);
    world.run_frame(0.04f);  // not profiled

    EXPECT_EQ(profile.frames(), 10u);
    // Two 300 µs steps a frame, summed into the frame's line.
    EXPECT_GE(profile.percentile("busy", 50), 600.0);
    // The phase's time encloses that of its service, and the frame's encloses the phase's. This
    // holds frame by frame, so it also holds at equal percentiles.
    EXPECT_GE(profile.percentile("physics_step", 50), profile.percentile("busy", 50));
    EXPECT_GE(profile.percentile("frame", 99), profile.percentile("physics_step", 99));
    // An unknown name reads as zero.
    EXPECT_EQ(profile.percentile("nothing", 50), 0.0);

    const std::string report = profile.report();
    for (const char* line :
         {"frame", "starts", "update", "routines", "render", "destroy", "busy"}) {
        // The spaces around the name make it match as a whole word at its place in a report line,
        // not as part of a longer name.
        EXPECT_NE(report.find(std::string("  ") + line + " "), std::string::npos) << line;
    }
}

TEST(FrameProfileTest, PercentilesUseNearestRank) {
    engine::FrameProfile profile;
    const int line = profile.slot("work", engine::FrameProfile::Group::service);
    // Gives 100 frames of 1 to 100 µs, so that the value at rank n is n: percentile 50 is the 50th
    // smallest, 50 µs. Percentile 0 has no rank of its own and reads the smallest, 1 µs.
    for (int i = 1; i <= 100; ++i) {
        profile.begin_frame();
        profile.add(line, std::chrono::microseconds(i));
        profile.end_frame();
    }
    EXPECT_DOUBLE_EQ(profile.percentile("work", 50), 50.0);
    EXPECT_DOUBLE_EQ(profile.percentile("work", 99), 99.0);
    EXPECT_DOUBLE_EQ(profile.percentile("work", 100), 100.0);
    EXPECT_DOUBLE_EQ(profile.percentile("work", 0), 1.0);
    // A line made later counts nothing for the frames before it.
    profile.slot("late", engine::FrameProfile::Group::service);
    profile.begin_frame();
    profile.end_frame();
    EXPECT_DOUBLE_EQ(profile.percentile("late", 99), 0.0);
}

}  // namespace
