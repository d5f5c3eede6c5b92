/*
 * Checks the order in which a frame runs its services, component callbacks and routines, and how
 * the profiler times them. Services join the world's phases with a callback that gets a time step,
 * and the tests record the calls while frames of chosen length are run. Fixed-step phases repeat
 * for each physics step, the others run once a frame, and after_present runs only on a separate
 * call after the frame. The profiler is lent to the world by pointer for the frames to be
 * measured, or driven by hand where exact times matter.
 */
#include "platform/core/frame_phases.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "platform/core/frame_profile.h"
#include "platform/core/world.h"
#include "support/test_world.h"

namespace {

using engine::FramePhase;

// Records the component callbacks in the same list as the services, so that their places among the
// phases can be compared. The list must be set before the first frame, as the callbacks use the
// pointer unchecked.
class Ticker : public engine::Component {
public:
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
    // The returned callback keeps its own copy of the name, since the parameter is gone once note
    // returns, but shares the one list by reference.
    auto note = [&calls](std::string what) {
        return [&calls, what](float) { calls.push_back(what); };
    };
    // Joined out of frame order, and two services on one phase.
    world.phases().join(FramePhase::after_present, "audio", note("after_present"));
    world.phases().join(FramePhase::render, "draw", note("render"));
    world.phases().join(FramePhase::after_physics, "ragdoll", note("after_physics"));
    world.phases().join(FramePhase::physics_step, "physics", note("physics_step"));
    world.phases().join(FramePhase::before_late_update, "crowd", note("before_late_update"));
    // Both of these join the same phase, so only their join order puts joints ahead of wheels in
    // the expected list.
    world.phases().join(FramePhase::before_physics, "joints", note("before_physics:joints"));
    world.phases().join(FramePhase::before_physics, "wheels", note("before_physics:wheels"));
    world.phases().join(FramePhase::before_fixed_update, "traffic", note("before_fixed_update"));
    world.phases().join(FramePhase::before_render, "lights", note("before_render"));
    world.phases().join(FramePhase::input, "ui", note("input"));
    world.phases().join(FramePhase::between_frames, "net", note("between_frames"));
    world.create_object("ticker").add_component<Ticker>().out = &calls;
    // A routine marks where the routine pass falls among the phases.
    struct Pacer : engine::Component {
        std::vector<std::string>* out = nullptr;
        void start() { start_routine(every_frame()); }
        // Waits before it writes, so the frame that starts the routine records nothing. That is
        // why "routine" is missing from the first expected list and is looked for only in the
        // second frame.
        engine::Routine every_frame() {
            for (;;) {
                co_await engine::next_frame();
                out->push_back("routine");
            }
        }
    };
    world.create_object("pacer").add_component<Pacer>().out = &calls;

    // One fixed step is 0.02 s, so this frame holds exactly one and each fixed-step phase appears
    // once.
    world.run_frame(0.02f);
    EXPECT_EQ(calls, (std::vector<std::string>{"between_frames", "input", "before_fixed_update",
                                               "fixed_update", "before_physics:joints",
                                               "before_physics:wheels", "physics_step",
                                               "after_physics", "update", "before_late_update",
                                               "late_update", "before_render", "render", "on_gui"}))
        << "after_present waits for the window";

    // Two fixed steps, each with its own fixed-step phases; the others once,
    // and after_present only when the runner says the frame is shown.
    calls.clear();
    world.run_frame(0.04f);
    world.after_present();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "before_fixed_update"), 2);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "physics_step"), 2);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "after_physics"), 2);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "render"), 1);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "input"), 1);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "between_frames"), 1);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "before_late_update"), 1);
    // Gives the index of the first call with that name, or the list's size if there is none. A
    // routine that never ran would therefore fail the second comparison below, not the first.
    const auto at = [&calls](const char* what) {
        return std::find(calls.begin(), calls.end(), what) - calls.begin();
    };
    EXPECT_LT(at("update"), at("routine"));
    EXPECT_LT(at("routine"), at("before_late_update")) << "the crowd steps after the routines";
    EXPECT_EQ(calls.back(), "after_present");
}

TEST(FramePhasesTest, LeavingStopsOnlyThatService) {
    engine::FramePhases phases;
    std::string calls;
    // Keeps the token that join returns, which is what leave needs later. The first run adds "ab"
    // and the second, after leaving, only "b", which makes "abb".
    const auto first = phases.join(FramePhase::render, "a", [&](float) { calls += "a"; });
    phases.join(FramePhase::render, "b", [&](float) { calls += "b"; });
    phases.run(FramePhase::render, 0.0f, nullptr);
    phases.leave(first);
    phases.leave(first);  // harmless again
    phases.run(FramePhase::render, 0.0f, nullptr);
    EXPECT_EQ(calls, "abb");
}

TEST(FramePhasesTest, DeltaIsTheStepInPhysicsPhasesAndTheFrameOtherwise) {
    testing_support::TestWorld fixture;
    engine::World& world = fixture.world();
    std::vector<float> step_dts;
    std::vector<float> render_dts;
    world.phases().join(FramePhase::after_physics, "s", [&](float dt) { step_dts.push_back(dt); });
    world.phases().join(FramePhase::render, "r", [&](float dt) { render_dts.push_back(dt); });
    // Half speed turns the 0.08 s frame into 0.04 s of game time. That holds two steps of 0.02 s,
    // so the scale changes how many steps run and not their length, while the render phase gets
    // the scaled 0.04.
    world.time().time_scale = 0.5f;
    world.run_frame(0.08f);
    EXPECT_EQ(step_dts, (std::vector<float>{0.02f, 0.02f}));
    EXPECT_EQ(render_dts, (std::vector<float>{0.04f}));
}

TEST(FrameProfileTest, TimesEveryPartAndServicePerFrame) {
    testing_support::TestWorld fixture;
    engine::World& world = fixture.world();
    // Spins on the profiler's own clock, so each call lasts at least 300 µs by the same measure
    // that times it. A busy machine can only make it longer, which is why the expectations on it
    // are lower bounds.
    world.phases().join(FramePhase::physics_step, "busy", [](float) {
        const auto until = engine::FrameProfile::Clock::now() + std::chrono::microseconds(300);
        while (engine::FrameProfile::Clock::now() < until) {
        }
    });
    engine::FrameProfile profile;
    world.set_profile(&profile);
    for (int i = 0; i < 10; ++i) world.run_frame(0.04f);  // two steps a frame
    // Detaching stops the counting, so the eleventh frame below must leave the count at ten.
    world.set_profile(nullptr);
    world.run_frame(0.04f);  // not profiled

    EXPECT_EQ(profile.frames(), 10u);
    // Two 300 µs steps a frame, summed into the frame's line.
    EXPECT_GE(profile.percentile("busy", 50), 600.0);
    // A service runs inside its phase and the phase inside the frame, so in each frame the outer
    // time is at least the inner one, and the percentiles keep that order.
    EXPECT_GE(profile.percentile("physics_step", 50), profile.percentile("busy", 50));
    EXPECT_GE(profile.percentile("frame", 99), profile.percentile("physics_step", 99));
    // A name without a line gives 0 and no error, so a misspelt name looks the same as a part that
    // took no time.
    EXPECT_EQ(profile.percentile("nothing", 50), 0.0);

    const std::string report = profile.report();
    // The search wants two spaces before the name and one after it. A service's deeper indent ends
    // in two spaces as well, so "busy" is found in the same way.
    for (const char* line :
         {"frame", "starts", "update", "routines", "render", "destroy", "busy"}) {
        EXPECT_NE(report.find(std::string("  ") + line + " "), std::string::npos) << line;
    }
}

TEST(FrameProfileTest, ReportListsServicesUnderTheirPhaseInFrameOrder) {
    testing_support::TestWorld fixture;
    engine::World& world = fixture.world();
    // Joined against the frame's order; one name at two phases is two lines.
    world.phases().join(FramePhase::after_present, "audio", [](float) {});
    world.phases().join(FramePhase::render, "draw", [](float) {});
    world.phases().join(FramePhase::before_late_update, "crowd", [](float) {});
    world.phases().join(FramePhase::before_fixed_update, "traffic", [](float) {});
    world.phases().join(FramePhase::after_physics, "traffic", [](float) {});
    world.phases().join(FramePhase::between_frames, "mail", [](float) {});
    engine::FrameProfile profile;
    world.set_profile(&profile);
    world.run_frame(0.02f);
    // Called while the profiler is still attached, so that the audio service is timed and gets its
    // place in the report.
    world.after_present();
    world.set_profile(nullptr);

    std::vector<std::string> names;
    std::istringstream lines(profile.report());
    // Cuts each line at the first space after its name but keeps the indent. For "    mail"
    // followed by its figures, the name starts at 4 and the cut falls at 8, leaving "    mail".
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("  ", 0) != 0) continue;  // headings
        // The indent and the name: a service sits two deeper than its part.
        names.push_back(line.substr(0, line.find(' ', line.find_first_not_of(' '))));
    }
    const std::vector<std::string> in_order = {
        "  between_frames", "    mail",    "  before_fixed_update", "    traffic",
        "  after_physics",  "    traffic", "  before_late_update",  "    crowd",
        "  render",         "    draw",    "  after_present",       "    audio"};
    // Walks the report once and moves on only when the next expected name turns up, so other lines
    // may stand between them but the order must hold. "traffic" has to be met twice, once after
    // each of its phases. On a failure, found is the index of the first name that was not met in
    // order.
    std::size_t found = 0;
    for (const std::string& name : names) {
        if (found < in_order.size() && name == in_order[found]) ++found;
    }
    EXPECT_EQ(found, in_order.size()) << profile.report();
}

TEST(FrameProfileTest, TimeAfterTheFrameCountsInTheFrameJustEnded) {
    engine::FrameProfile profile;
    const int line = profile.slot("audio", engine::FrameProfile::Group::service, "after_present");
    profile.begin_frame();
    profile.add(line, std::chrono::microseconds(10));
    profile.end_frame();
    // No frame is open here, so the 5 µs join the 10 of the frame that has ended, making 15. The
    // next frame gets nothing, which the zero from last_frame confirms, and the 100th percentile
    // picks the larger of the two.
    profile.add(line, std::chrono::microseconds(5));  // after the swap
    profile.begin_frame();
    profile.end_frame();
    EXPECT_DOUBLE_EQ(profile.percentile("audio", 100), 15.0);
    EXPECT_DOUBLE_EQ(profile.last_frame("audio"), 0.0);
}

TEST(FrameProfileTest, PercentilesUseNearestRank) {
    engine::FrameProfile profile;
    const int line = profile.slot("work", engine::FrameProfile::Group::service);
    // A hundred frames of 1 to 100 µs make the value at each rank equal to the rank, so percentile
    // p must give p. Percentile 0 has no rank of its own and gives the smallest value, 1.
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
    // Ends one more frame with the new line in place but adds no time to it, so its value is 0 in
    // all 101 frames.
    profile.begin_frame();
    profile.end_frame();
    EXPECT_DOUBLE_EQ(profile.percentile("late", 99), 0.0);
}

}  // namespace
