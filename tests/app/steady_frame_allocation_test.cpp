// Steady frames of the real game scene allocate nothing, pedestrians and
// traffic included: the test binary counts the heap allocations of the
// thread running the frames (operator new; Bullet's blocks come from the
// engine's pool, which takes them with operator new), and the game scene runs
// here, in this process, driven by an input script through its real controls.

#include <execinfo.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <new>
#include <string>

#include "app/runner/run_setup.h"
#include "platform/app/frame_driver.h"
#include "population/ai_character_control.h"
#include "population/ai_contoller.h"
#include "support/test_world.h"

namespace {

// The frame's thread only: workers (libcurl's load, HTTP transfers) keep
// their own pace and are no part of a frame.
std::atomic<long> allocations{0};
thread_local bool counted_thread = false;

// With GAME_TRACE_ALLOCATIONS set, every allocation of a counted window
// prints its call stack to stderr (addr2line turns the offsets into lines),
// after a line naming its frame.
std::atomic<bool> tracing{false};
thread_local bool in_trace = false;

void trace() {
    if (!counted_thread || !tracing.load(std::memory_order_relaxed) || in_trace) return;
    in_trace = true;
    void* frames[24];
    const int depth = backtrace(frames, 24);
    static const char kMark[] = "-- allocation\n";
    [[maybe_unused]] const auto written = write(2, kMark, sizeof kMark - 1);
    backtrace_symbols_fd(frames, depth, 2);
    in_trace = false;
}

void* counted(std::size_t size) {
    if (counted_thread) allocations.fetch_add(1, std::memory_order_relaxed);
    trace();
    return std::malloc(size == 0 ? 1 : size);
}

void* counted_aligned(std::size_t size, std::align_val_t align) {
    if (counted_thread) allocations.fetch_add(1, std::memory_order_relaxed);
    trace();
    const auto a = static_cast<std::size_t>(align);
    return std::aligned_alloc(a, (size + a - 1) / a * a);
}

}  // namespace

void* operator new(std::size_t size) {
    if (void* p = counted(size)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return ::operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return counted(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return counted(size); }
void* operator new(std::size_t size, std::align_val_t align) {
    if (void* p = counted_aligned(size, align)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size, std::align_val_t align) {
    return ::operator new(size, align);
}
// These deletes free what the news above took from malloc; GCC, inlining a
// new expression's delete, sees only the standard pairing and warns.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

namespace {

struct SteadyCase {
    const char* name;
    const char* script;  // input script of the run
    double warm_up;      // [Units: s] game time before counting
    int frames;          // frames counted
};

void PrintTo(const SteadyCase& c, std::ostream* out) { *out << c.name; }

class SteadyFrameAllocationTest : public ::testing::TestWithParam<SteadyCase> {};

int count_pedestrians(const engine::World& world) {
    int count = 0;
    for (engine::GameObject* object : world.objects_in_hierarchy_order()) {
        if (object->get_component<game::AICharacterControl>()) ++count;
    }
    return count;
}

TEST_P(SteadyFrameAllocationTest, SteadyFramesAllocateNothing) {
    const SteadyCase& c = GetParam();
    counted_thread = true;
    testing_support::TempDir folder;
    const auto script = folder.path() / "input.txt";
    std::ofstream(script) << c.script;

    // What prepare_run sets up for a headless run, with the source tree's content.
    game::PreparedRun run;
    auto loaded = game::InputScript::load(script);
    ASSERT_TRUE(std::holds_alternative<game::InputScript>(loaded));
    run.script = std::move(std::get<game::InputScript>(loaded));
    game::GameSession::Config config;
    config.content_dir = GAME_CONTENT_DIR;
    config.data_dir = folder.path() / "data";
    config.headless = true;
    run.session = std::make_unique<game::GameSession>(config);
    game::GameSession& session = *run.session;
    ASSERT_TRUE(session.start(2));

    // The headless runner's frames: 1/60 s each, fed by the script.
    engine::FrameDriver driver(run, {});
    auto frame = [&] { ASSERT_TRUE(driver.frame()); };
    while (session.world().time().time < c.warm_up) frame();

    // The population is in: pedestrians wander and act, traffic drives.
    ASSERT_TRUE(game::AIContoller::manager);
    EXPECT_GT(game::AIContoller::manager->currentVehicles, 0);
    EXPECT_GT(count_pedestrians(session.world()), 0);

    // A frame in which an object was made or removed (a pedestrian or a car
    // spawned or despawned, a bottle or phone taken in hand or put away), and
    // the frame after it (what was made starts), is a population event; so is
    // one that wrote the saved progress (a first-drive hint remembered); every
    // other frame must allocate nothing.
    engine::World& world = session.world();
    const glm::vec3 car_before = world.find("car01")->transform().position();
    const bool trace_frames = std::getenv("GAME_TRACE_ALLOCATIONS") != nullptr;
    if (trace_frames) {
        void* warm[1];
        backtrace(warm, 1);  // loads the unwinder before the window
    }
    int steady = 0;
    long steady_made = 0;
    std::string faults;
    bool event_before = false;
    for (int i = 0; i < c.frames; ++i) {
        const std::uint64_t created = world.objects_created();
        const std::size_t objects = world.object_count();
        const std::size_t saved_keys = session.prefs().values().size();
        tracing = trace_frames;
        const long before = allocations.load();
        frame();
        const long made = allocations.load() - before;
        tracing = false;
        const bool event = world.objects_created() != created || world.object_count() != objects ||
                           session.prefs().values().size() != saved_keys;
        if (trace_frames) std::fprintf(stderr, "-- frame %d%s\n", i, event ? " (event)" : "");
        if (!event && !event_before) {
            ++steady;
            steady_made += made;
            if (made > 0 && faults.size() < 200) {
                faults += " frame " + std::to_string(i) + ": " + std::to_string(made);
            }
        }
        event_before = event;
    }
    const glm::vec3 car_after = world.find("car01")->transform().position();

    EXPECT_EQ(steady_made, 0) << steady_made << " allocations in " << steady << " steady frames of "
                              << c.frames << ":" << faults;
    // Events are the exception: most frames hold none.
    EXPECT_GT(steady, c.frames * 3 / 4)
        << "only " << steady << " of " << c.frames << " frames were free of population events";
    if (std::string(c.name) != "garage") {
        EXPECT_GT(glm::distance(car_before, car_after), 5.0f) << "the car did not drive";
    } else {
        EXPECT_LT(glm::distance(car_before, car_after), 0.1f) << "the garage car moved";
    }
}

// The windows start once the ads of the scene's start and of leaving the
// garage have come and gone (each is an event, not a steady frame).
INSTANTIATE_TEST_SUITE_P(
    GameScene, SteadyFrameAllocationTest,
    ::testing::Values(SteadyCase{"garage", "", 12.0, 300},
                      // Up the main street at a third of the throttle, between the
                      // pickups and short of the wall at the street's end:
                      // collecting one, or a crash, is an event rather than a
                      // steady frame.
                      SteadyCase{"driving",
                                 "at 0.2 press button_back\n"
                                 "at 0.5 axis Vertical 0.35 for 100\n",
                                 10.0, 300},
                      // The same as on a phone: a thumb held on the right stick
                      // (once the interstitial that leaving the garage brings is closed).
                      SteadyCase{"stick",
                                 "at 0.2 press button_back\n"
                                 "at 7.5 hold 1110 480 for 100\n",
                                 10.0, 300}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
