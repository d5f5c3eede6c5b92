// Steady frames of the real game scene allocate nothing: the whole test binary
// counts its heap allocations (operator new and Bullet's allocator), and the
// game scene runs here, in this process, driven by an input script through
// its real controls.

#include <LinearMath/btAlignedAllocator.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <new>
#include <string>

#include "app/runner/run_setup.h"
#include "platform/traffic/traffic_driver.h"
#include "population/ai_character_control.h"
#include "population/ai_contoller.h"
#include "support/test_world.h"

namespace {

// The engine's and the game's own (operator new), and Bullet's, apart.
std::atomic<long> allocations{0};
std::atomic<long> bullet_allocations{0};

void* counted(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size == 0 ? 1 : size);
}

void* counted_aligned(std::size_t size, std::align_val_t align) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    const auto a = static_cast<std::size_t>(align);
    return std::aligned_alloc(a, (size + a - 1) / a * a);
}

void* bullet_alloc(std::size_t size) {
    bullet_allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size == 0 ? 1 : size);
}
void bullet_free(void* p) { std::free(p); }

// Before main, so every Bullet block is made and freed by the same pair.
const bool bullet_counted = [] {
    btAlignedAllocSetCustom(bullet_alloc, bullet_free);
    return true;
}();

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

TEST_P(SteadyFrameAllocationTest, SteadyFramesAllocateNothing) {
    ASSERT_TRUE(bullet_counted);
    const SteadyCase& c = GetParam();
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

    const float dt = 1.0f / 60.0f;
    auto frame = [&] {
        session.input().begin_frame();
        ASSERT_TRUE(run.feed_script(dt));
        session.run_frame(dt);
    };
    // The population comes and goes on its own (traffic spawned and removed,
    // a bottle or phone taken in hand is a template placed), so every window
    // would hold population events; the frame without them is what must stay
    // allocation-free here. The spawners place the first ones in the first frame.
    frame();
    ASSERT_TRUE(game::AIContoller::manager);
    game::AIContoller::manager->maxVehicles = 0;
    game::AIContoller::manager->maxHumans = 0;
    for (engine::GameObject* object : session.world().objects_in_hierarchy_order()) {
        if (object->get_component<game::AICharacterControl>() ||
            object->get_component<engine::TrafficDriver>()) {
            session.world().destroy(*object);
        }
    }
    while (session.world().time().time < c.warm_up) frame();

    const glm::vec3 car_before = session.world().find("car01")->transform().position();
    const long before = allocations.load();
    const long bullet_before = bullet_allocations.load();
    for (int i = 0; i < c.frames; ++i) frame();
    const long made = allocations.load() - before;
    const long bullet_made = bullet_allocations.load() - bullet_before;
    const glm::vec3 car_after = session.world().find("car01")->transform().position();

    EXPECT_EQ(made, 0) << made << " allocations in " << c.frames << " frames ("
                       << static_cast<double>(made) / c.frames << " a frame)";
    EXPECT_EQ(bullet_made, 0) << bullet_made << " Bullet allocations in " << c.frames << " frames";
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
