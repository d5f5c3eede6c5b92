/*
 * Drives coroutine routines through a test world with hand-picked frame lengths and compares what
 * they log with what should have happened. Launching a routine runs it up to its first wait; later
 * steps come from run_frame, so most tests launch, clear the "begin" lines, advance time and read
 * the log. Host supplies the log and several of the coroutines, while the free coroutines write to
 * a Host passed by reference, which lets one component own a routine that logs to another. Flags
 * set by frame destruction and the world's live count show whether a stopped routine is really
 * gone.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/world.h"
#include "support/test_world.h"

namespace {

using engine::Component;
using engine::Routine;

// Sets a flag when the coroutine frame holding it is destroyed.
struct FrameGuard {
    // Shared with the test, which must still be able to read the flag after the frame that held
    // the guard is gone.
    std::shared_ptr<bool> destroyed;
    ~FrameGuard() { *destroyed = true; }
};

// The coroutines below run on this object and read its members after each wait, so a routine must
// not outlive the Host it was made from.
class Host : public Component {
public:
    std::vector<std::string> log;
    int operation_calls = 0;

    // The text "Ping" is the name that invoke looks up; the C++ method name plays no part in the
    // match.
    static void describe(engine::ClassBuilder<Host>& c) { c.operation("Ping", &Host::Ping); }
    void Ping() { ++operation_calls; }

    // The name is taken by value because the coroutine frame keeps its own copy. A reference to
    // the temporary string a caller passes would dangle once the first wait suspends.
    Routine steps(std::string name, float wait) {
        log.push_back(name + " begin");
        co_await engine::wait_seconds(wait);
        log.push_back(name + " end");
    }
    Routine guarded(std::shared_ptr<bool> destroyed) {
        // The guard is built in place as a local of the frame. A temporary FrameGuard would set
        // the flag in its own destructor, long before the frame ended.
        FrameGuard guard{std::move(destroyed)};
        co_await engine::wait_seconds(1000.0f);
        log.push_back("never");
    }
    Routine frames(int count) {
        for (int i = 0; i < count; ++i) {
            co_await engine::next_frame();
            log.push_back("frame " + std::to_string(world().time().frame_count));
        }
    }
    Routine await_operation(std::shared_ptr<engine::AsyncOperation> operation) {
        co_await *operation;
        log.push_back("operation done");
    }
    Routine stop_everything_after(float wait) {
        co_await engine::wait_seconds(wait);
        log.push_back("stopping");
        // This stops the routine that is running it. The code goes on to the next co_await, where
        // it suspends and is not resumed, so "still running" must not reach the log.
        stop_all_routines();
        co_await engine::next_frame();
        log.push_back("still running");
    }
};

// The timed wait begins one frame after launch, which lets a routine launched earlier queue its
// wait later than one launched after it.
Routine next_frame_then_wait(Host& host, std::string name, float wait) {
    co_await engine::next_frame();
    co_await engine::wait_seconds(wait);
    host.log.push_back(name + " end");
}

Routine wait_then_log(Host& host, std::string name, float wait) {
    co_await engine::wait_seconds(wait);
    host.log.push_back(name + " end");
}

// The id is held by reference because the test fills it in only after this routine has started; a
// copy would keep the empty id. The referenced variable must live until the wait is over.
Routine stop_other_after(Host& host, const engine::RoutineId& other, float wait) {
    co_await engine::wait_seconds(wait);
    host.log.push_back("stopping the other");
    host.stop_routine(other);
}

// GoogleTest builds a new fixture for each test, so game time and the count of live routines begin
// afresh.
class RoutineTest : public ::testing::Test {
protected:
    void SetUp() override {
        fixture.registry().add<Host>("Host");
        host = &fixture.world().create_object("host").add_component<Host>();
    }
    engine::World& world() { return fixture.world(); }

    testing_support::TestWorld fixture;
    Host* host = nullptr;
};

TEST_F(RoutineTest, RunsToFirstWaitAtLaunchAndResumesOnGameTime) {
    host->start_routine(host->steps("a", 0.5f));
    EXPECT_EQ(host->log, (std::vector<std::string>{"a begin"}));

    world().run_frame(0.25f);
    world().time().time_scale = 0.0f;
    for (int i = 0; i < 5; ++i) world().run_frame(1.0f);
    EXPECT_EQ(host->log.size(), 1u) << "a paused game does not run down a wait";

    world().time().time_scale = 1.0f;
    world().run_frame(0.2f);
    EXPECT_EQ(host->log.size(), 1u);
    world().run_frame(0.05f);
    EXPECT_EQ(host->log.back(), "a end");
}

TEST_F(RoutineTest, DueRoutinesResumeInLaunchOrder) {
    host->start_routine(host->steps("first", 0.3f));
    host->start_routine(host->steps("second", 0.1f));
    host->start_routine(host->steps("third", 0.2f));
    host->log.clear();
    world().run_frame(0.5f);  // all three are due in the same frame
    EXPECT_EQ(host->log, (std::vector<std::string>{"first end", "second end", "third end"}));
}

// Waits land in short slots a few seconds ahead and in a far list beyond;
// each must end in the first frame at or past its time, wherever it sits.
TEST_F(RoutineTest, WaitsEndInTheFirstFrameAtOrPastTheirTime) {
    // The lengths sit around the borders of the time slots: 0.015625 is 1/64 and exact in binary,
    // and 0.0157 lies just beyond it. Zero and negative waits must end in the first frame.
    struct Wait {
        const char* name;
        float seconds;
    };
    const std::vector<Wait> waits = {
        {"now", 0.0f},           {"in a slot", 0.3f},      {"slot edge", 0.015625f},
        {"just after", 0.0157f}, {"past the wheel", 4.5f}, {"far", 30.0f},
        {"very far", 500.0f},    {"negative", -2.0f},
    };
    for (const Wait& w : waits) host->start_routine(host->steps(w.name, w.seconds));
    host->log.clear();
    std::vector<std::pair<std::string, double>> ended;
    // The frame limit keeps a lost wait from hanging the test. Seven frames advance about 0.15 s,
    // so 40000 of them cover roughly 857 s, well past the longest wait of 500.
    for (int frame = 0; frame < 40000 && ended.size() < waits.size(); ++frame) {
        world().run_frame(frame % 7 == 3 ? 0.05f : 1.0f / 60.0f);  // uneven frames
        // The log is drained after every frame, so each line is paired with the game time of the
        // frame that ended its wait.
        for (const std::string& line : host->log) ended.emplace_back(line, world().time().time);
        host->log.clear();
    }
    ASSERT_EQ(ended.size(), waits.size());
    for (const Wait& w : waits) {
        SCOPED_TRACE(w.name);
        const auto at = std::find_if(ended.begin(), ended.end(), [&](const auto& e) {
            return e.first == std::string(w.name) + " end";
        });
        ASSERT_NE(at, ended.end());
        const double due = std::max(0.0, static_cast<double>(w.seconds));
        EXPECT_GE(at->second + 1e-9, due);
        // The longest frame is 0.05 s, so a wait that ends in the first possible frame overshoots
        // by less than that. The small terms absorb rounding in the summed time.
        EXPECT_LT(at->second, due + 0.05 + 1e-6) << "ended a frame late or more";
    }
}

TEST_F(RoutineTest, ALongFrameEndsEveryWaitItPassesInLaunchOrder) {
    host->start_routine(host->steps("far", 100.0f));
    host->start_routine(host->steps("near", 0.2f));
    host->start_routine(host->steps("mid", 3.0f));
    host->start_routine(host->steps("later", 9.0f));
    host->log.clear();
    world().run_frame(20.0f);  // past everything, slots and far list alike, but "far"
    EXPECT_EQ(host->log, (std::vector<std::string>{"near end", "mid end", "later end"}));
    world().run_frame(80.0f);
    EXPECT_EQ(host->log.back(), "far end");
}

// Waits that share one short slot of time: queued out of launch order they
// still resume in launch order; one stopped by another due beside it never runs.
TEST_F(RoutineTest, WaitsSharingATimeSlotKeepLaunchOrderAndStops) {
    host->start_routine(next_frame_then_wait(*host, "first", 0.008f));
    host->start_routine(host->steps("second", 0.012f));  // queued before the first's wait
    host->log.clear();
    world().run_frame(0.002f);  // the first now waits until 0.010
    world().run_frame(0.012f);  // 0.014: both over
    EXPECT_EQ(host->log, (std::vector<std::string>{"first end", "second end"}));

    host->log.clear();
    engine::RoutineId victim;
    // The clock stands at 0.014, so the stopper is due at 0.017 and the victim at 0.018, and the
    // next frame reaches 0.024. Both are due together, and the stopper goes first because it was
    // launched first.
    host->start_routine(stop_other_after(*host, victim, 0.003f));
    victim = host->start_routine(host->steps("victim", 0.004f));
    host->log.clear();
    world().run_frame(0.01f);
    EXPECT_EQ(host->log, (std::vector<std::string>{"stopping the other"}));
    EXPECT_EQ(world().routines().live_count(), 0u);
}

// A routine whose component is destroyed leaves its wheel slot at once, so
// one due beside it in the same slot still resumes; a wait already over
// (negative) resumes in the next pass, in launch order with the rest.
TEST_F(RoutineTest, AHeldRoutineLeavesItsSlotAndAPastWaitResumesNext) {
    Host& other = world().create_object("other").add_component<Host>();
    auto destroyed = std::make_shared<bool>(false);
    host->start_routine(host->steps("kept", 0.01f));
    other.start_routine(other.guarded(destroyed));
    // This routine logs to host but belongs to other, which started it. It is due at 0.01 and the
    // frame reaches 0.02, so a "gone end" line would mean that ownership was taken from the wrong
    // component.
    other.start_routine(wait_then_log(*host, "gone", 0.01f));
    host->start_routine(host->steps("past", -5.0f));
    host->log.clear();
    world().destroy(other.game_object());
    world().run_frame(0.02f);
    EXPECT_EQ(host->log, (std::vector<std::string>{"kept end", "past end"}));
    EXPECT_TRUE(*destroyed);
    EXPECT_EQ(world().routines().live_count(), 0u);
}

// Comparisons with NaN are false, so such a wait is never due. It must not block the routine
// behind it, and it stays the one live routine after 50 s.
TEST_F(RoutineTest, AWaitOfNoNumberNeverEndsAndHoldsNothingUp) {
    host->start_routine(host->steps("nan", std::numeric_limits<float>::quiet_NaN()));
    host->start_routine(host->steps("next", 0.1f));
    host->log.clear();
    for (int i = 0; i < 100; ++i) world().run_frame(0.5f);
    EXPECT_EQ(host->log, (std::vector<std::string>{"next end"}));
    EXPECT_EQ(world().routines().live_count(), 1u);
}

TEST_F(RoutineTest, NextFrameAndAsyncWaits) {
    host->start_routine(host->frames(2));
    auto operation = std::make_shared<engine::AsyncOperation>();
    host->start_routine(host->await_operation(operation));
    world().run_frame(0.01f);
    world().run_frame(0.01f);
    EXPECT_EQ(host->log, (std::vector<std::string>{"frame 1", "frame 2"}));

    // Completing the operation does not run the waiting coroutine inside this call; the log stays
    // at two lines until the next frame.
    operation->complete();
    EXPECT_EQ(host->log.size(), 2u) << "a completion wakes its waiters in the routine pass";
    world().run_frame(0.01f);
    EXPECT_EQ(host->log.back(), "operation done");
    EXPECT_EQ(world().routines().live_count(), 0u);
}

TEST_F(RoutineTest, StoppingOneOrAllDestroysTheirFrames) {
    auto first = std::make_shared<bool>(false);
    auto second = std::make_shared<bool>(false);
    const engine::RoutineId id = host->start_routine(host->guarded(first));
    host->start_routine(host->guarded(second));

    // The flag is checked with no frame in between, so stopping a suspended routine has to destroy
    // its frame within the call.
    host->stop_routine(id);
    EXPECT_TRUE(*first);
    EXPECT_FALSE(*second);
    host->stop_routine(id);  // stopping twice is harmless

    host->stop_all_routines();
    EXPECT_TRUE(*second);
    EXPECT_EQ(world().routines().live_count(), 0u);
}

TEST_F(RoutineTest, StoppingAllFromInsideARoutineEndsItAtItsNextWait) {
    auto other = std::make_shared<bool>(false);
    host->start_routine(host->guarded(other));
    host->start_routine(host->stop_everything_after(0.1f));
    world().run_frame(0.2f);
    // A second frame gives the stopped routine the chance to resume after next_frame, which it
    // must not take.
    world().run_frame(0.1f);
    EXPECT_TRUE(*other);
    EXPECT_EQ(host->log, (std::vector<std::string>{"stopping"}));
    EXPECT_EQ(world().routines().live_count(), 0u);
}

TEST_F(RoutineTest, DestroyingTheComponentDestroysItsRoutines) {
    auto destroyed = std::make_shared<bool>(false);
    host->start_routine(host->guarded(destroyed));
    world().destroy(host->game_object());
    world().run_frame(0.01f);
    EXPECT_TRUE(*destroyed);
    EXPECT_EQ(world().routines().live_count(), 0u);
}

TEST_F(RoutineTest, InvokeCallsARegisteredOperationAfterGameTime) {
    host->invoke("Ping", 1.0f);
    world().run_frame(0.5f);
    EXPECT_EQ(host->operation_calls, 0);
    world().run_frame(0.5f);
    EXPECT_EQ(host->operation_calls, 1);

    // No frame runs between the call and the check, so an unknown name has to be reported by
    // invoke itself and not when the delay is over.
    testing_support::LogCapture log;
    host->invoke("NoSuchOperation", 0.1f);
    EXPECT_TRUE(log.contains("NoSuchOperation is not an operation of Host"));
}

}  // namespace
