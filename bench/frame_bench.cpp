// What one World::run_frame costs per visited component and per waiting
// routine. Prints figures only; nothing here passes or fails.
//
//   build/release/bench/frame_bench           full run, best of many rounds
//   build/release/bench/frame_bench --quick   one short round per scenario
//
// Instructions come from the CPU's counter through perf_event_open (user space
// only). Virtual machines and containers often have no counter; then the
// table says n/a and callgrind gives the counts instead. Each scenario's
// measured frames are collected into a callgrind dump of their own, named
// after the scenario's key:
//   valgrind --tool=callgrind --collect-atstart=no --callgrind-out-file=cg.out
//       build/release/bench/frame_bench --quick        (one command line)
// Per entity: (Ir of the key's dump - Ir of "empty" scaled to the same frame
// count) / (frames * entities); --quick prints the frames and entities.

#include <linux/perf_event.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "callgrind_scope.h"
#include "instruction_counter.h"
#include "platform/core/class_registry.h"
#include "platform/core/world.h"

namespace {

using engine::Component;
using engine::GameObject;
using engine::World;

constexpr float kFrameDelta = 1.0f / 60.0f;
constexpr double kGoalInstructionsPerComponent = 50.0;
constexpr float kLongWait = 1000.0f;  // [Units: s]
// Keeps every waiting routine asleep: all frames of one scenario stay well
// under kLongWait of game time.
constexpr int kMaxFramesPerRoundWaiting = 2000;
constexpr int kMaxFramesPerRound = 20000;

// ---- Test components ---------------------------------------------------------

// The cheapest component the frame can visit: a counter, so the call has a
// body the compiler cannot drop, and the bench can tell every update ran.
class Ticker : public Component {
public:
    void update() { ++ticks; }
    std::uint64_t ticks = 0;
};

engine::Routine sleep_long() { co_await engine::wait_seconds(kLongWait); }

// Launches one routine that sleeps far past the end of the run; no update().
class Sleeper : public Component {
public:
    void start() { start_routine(sleep_long()); }
};

engine::Routine pulse(std::uint64_t& resumes) {
    for (;;) {
        co_await engine::wait_seconds(0.0f);  // due again in the next frame's pass
        ++resumes;
    }
}

// Its routine is due in every frame, so each frame resumes it once.
class Pulser : public Component {
public:
    void start() { start_routine(pulse(resumes)); }
    std::uint64_t resumes = 0;
};

// ---- Measuring ----------------------------------------------------------------

struct Settings {
    bool quick = false;
    int rounds = 15;
    double round_target_ns = 15e6;
    int quick_frames = 10;
};

struct FrameCost {
    double ns = 0.0;
    std::optional<double> instructions;
    int frames_per_round = 0;
};

// A world with `entities` components of one kind, run for a count of frames
// that the scenario checks against what its components saw.
struct Scenario {
    std::string key;
    std::string label;
    std::size_t entities = 0;
    std::string goal;
    std::string baseline_key = "empty";
    int frame_cap = kMaxFramesPerRound;

    std::unique_ptr<World> world;
    std::uint64_t frames_run = 0;

    void frames(int count) {
        for (int i = 0; i < count; ++i) world->run_frame(kFrameDelta);
        frames_run += static_cast<std::uint64_t>(count);
    }
};

using Clock = std::chrono::steady_clock;

double elapsed_ns(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::nano>(to - from).count();
}

// Frames per round so a round lasts about the target time.
int calibrate(Scenario& s, const Settings& settings) {
    if (settings.quick) return settings.quick_frames;
    int frames = 1;
    for (;;) {
        const auto t0 = Clock::now();
        s.frames(frames);
        const double ns = elapsed_ns(t0, Clock::now());
        if (ns >= 1e6 || frames >= s.frame_cap) {
            const double per_frame = ns / frames;
            const double wanted = settings.round_target_ns / std::max(per_frame, 1.0);
            return static_cast<int>(std::clamp(wanted, 10.0, static_cast<double>(s.frame_cap)));
        }
        frames *= 2;
    }
}

// Best of the rounds: noise only ever adds time or instructions.
FrameCost measure(Scenario& s, const Settings& settings,
                  bench_support::InstructionCounter& counter) {
    s.frames(3);  // starts, routine launches and first growth of every vector
    // Binds the clock's symbol before any counted round can pay for it.
    static_cast<void>(Clock::now());
    FrameCost cost;
    cost.frames_per_round = calibrate(s, settings);
    cost.ns = std::numeric_limits<double>::infinity();
    const int rounds = settings.quick ? 1 : settings.rounds;
    for (int r = 0; r < rounds; ++r) {
        counter.start();
        Clock::time_point t0, t1;
        {
            const bench_support::CallgrindScope collect;
            t0 = Clock::now();
            s.frames(cost.frames_per_round);
            t1 = Clock::now();
        }
        const std::optional<double> instructions = counter.stop();
        cost.ns = std::min(cost.ns, elapsed_ns(t0, t1) / cost.frames_per_round);
        if (instructions) {
            const double per_frame = *instructions / cost.frames_per_round;
            cost.instructions =
                cost.instructions ? std::min(*cost.instructions, per_frame) : per_frame;
        }
    }
    bench_support::dump_callgrind(s.key);
    return cost;
}

// ---- Scenarios ----------------------------------------------------------------

template <class T>
std::vector<T*> populate(World& world, std::size_t count, std::size_t per_object) {
    std::vector<T*> made;
    made.reserve(count);
    while (made.size() < count) {
        GameObject& object = world.create_object("bench object");
        for (std::size_t k = 0; k < per_object && made.size() < count; ++k) {
            made.push_back(&object.add_component<T>());
        }
    }
    return made;
}

std::string count_label(std::size_t n) {
    if (n >= 1000 && n % 1000 == 0) return std::to_string(n / 1000) + "k";
    return std::to_string(n);
}

struct Row {
    std::string key;
    std::string label;
    std::size_t entities;
    std::string goal;
    std::string baseline_key;
    FrameCost cost;
    std::string warning;  // set when the world did not do what the row claims
};

class Bench {
public:
    explicit Bench(const Settings& settings) : settings_(settings) {}

    bench_support::InstructionCounter& counter() { return counter_; }
    const std::vector<Row>& rows() const { return rows_; }

    void empty_world() {
        Scenario s = scenario("empty", "empty world", 0, "-");
        record(s, measure(s, settings_, counter_), "");
    }

    void updates(std::size_t count, std::size_t per_object) {
        Scenario s = scenario("update_" + count_label(count) + "_x" + std::to_string(per_object),
                              "update(), " + std::to_string(per_object) + " per object", count,
                              "<= " + fmt(kGoalInstructionsPerComponent, 0) + " instr");
        const std::vector<Ticker*> tickers = populate<Ticker>(*s.world, count, per_object);
        const FrameCost cost = measure(s, settings_, counter_);
        std::string warning;
        for (const Ticker* t : tickers) {
            if (t->ticks != s.frames_run) {
                warning = "a component missed updates: " + std::to_string(t->ticks) + " of " +
                          std::to_string(s.frames_run);
                break;
            }
        }
        record(s, cost, warning);
    }

    void sleepers(std::size_t count) {
        Scenario s =
            scenario("waiting_" + count_label(count),
                     "routines waiting " + fmt(kLongWait, 0) + " s", count, "~0 (empty frame)");
        s.frame_cap = kMaxFramesPerRoundWaiting;
        populate<Sleeper>(*s.world, count, 1);
        const FrameCost cost = measure(s, settings_, counter_);
        record(s, cost, live_warning(s, count));
    }

    // `count` routines due in every frame, beside `waiting` asleep ones; per
    // entity is per resumed routine, over the frame of the sleepers alone.
    void pulsers(std::size_t count, std::size_t waiting) {
        std::string key = "due_" + count_label(count);
        std::string label = "routines due every frame";
        if (waiting > 0) {
            key += "_with_waiting_" + count_label(waiting);
            label += " + " + count_label(waiting) + " waiting";
        }
        Scenario s = scenario(key, label, count, "(reference)");
        if (waiting > 0) {
            s.baseline_key = "waiting_" + count_label(waiting);
            s.frame_cap = kMaxFramesPerRoundWaiting;
            populate<Sleeper>(*s.world, waiting, 1);
        }
        const std::vector<Pulser*> pulsers = populate<Pulser>(*s.world, count, 1);
        const FrameCost cost = measure(s, settings_, counter_);
        // Launched in their first frame, then resumed in every later one.
        std::string warning = live_warning(s, count + waiting);
        for (const Pulser* p : pulsers) {
            if (p->resumes + 1 < s.frames_run) {
                warning = "a routine was not resumed every frame: " + std::to_string(p->resumes) +
                          " of " + std::to_string(s.frames_run - 1);
                break;
            }
        }
        record(s, cost, warning);
    }

    static std::string fmt(double value, int decimals) {
        char text[64];
        std::snprintf(text, sizeof text, "%.*f", decimals, value);
        return text;
    }

private:
    Scenario scenario(std::string key, std::string label, std::size_t entities, std::string goal) {
        Scenario s;
        s.key = std::move(key);
        s.label = std::move(label);
        s.entities = entities;
        s.goal = std::move(goal);
        s.world = std::make_unique<World>(registry_);
        return s;
    }

    static std::string live_warning(const Scenario& s, std::size_t expected) {
        const std::size_t live = s.world->routines().live_count();
        if (live == expected) return "";
        return std::to_string(live) + " routines alive, expected " + std::to_string(expected);
    }

    void record(Scenario& s, const FrameCost& cost, std::string warning) {
        rows_.push_back(
            {s.key, s.label, s.entities, s.goal, s.baseline_key, cost, std::move(warning)});
        // Tear down now so the next scenario starts on a quiet heap.
        s.world.reset();
    }

    Settings settings_;
    engine::ClassRegistry registry_;
    bench_support::InstructionCounter counter_{
        bench_support::under_valgrind() ? "running under valgrind: read callgrind's dumps instead"
                                        : ""};
    std::vector<Row> rows_;
};

const Row* find_row(const std::vector<Row>& rows, std::string_view key) {
    for (const Row& row : rows) {
        if (row.key == key) return &row;
    }
    return nullptr;
}

void print_table(const Bench& bench, const Settings& settings) {
    const std::vector<Row>& rows = bench.rows();
    std::printf("\n%-40s %19s %13s %12s %14s  %s\n", "scenario", "components/routines", "ns/frame",
                "ns/entity", "instr/entity", "goal");
    std::printf("%s\n", std::string(40 + 1 + 19 + 1 + 13 + 1 + 12 + 1 + 14 + 2 + 18, '-').c_str());
    for (const Row& row : rows) {
        std::string ns_entity = "-";
        std::string instr_entity = row.cost.instructions ? "-" : "n/a";
        const Row* base = row.entities > 0 ? find_row(rows, row.baseline_key) : nullptr;
        if (base) {
            const double n = static_cast<double>(row.entities);
            ns_entity = Bench::fmt((row.cost.ns - base->cost.ns) / n, 3);
            if (row.cost.instructions && base->cost.instructions) {
                instr_entity =
                    Bench::fmt((*row.cost.instructions - *base->cost.instructions) / n, 1);
            }
        }
        std::printf("%-40s %19s %13.1f %12s %14s  %s\n", row.label.c_str(),
                    count_label(row.entities).c_str(), row.cost.ns, ns_entity.c_str(),
                    instr_entity.c_str(), row.goal.c_str());
    }
    std::printf(
        "\nns/entity and instr/entity: (frame - baseline frame) / entities. The baseline is "
        "the empty world,\nexcept for 'due + waiting', whose baseline is the waiting routines' "
        "frame alone.\n");
    std::printf("Each figure is the best of %d round(s); frame delta 1/60 s.\n",
                settings.quick ? 1 : settings.rounds);
    for (const Row& row : rows) {
        if (!row.warning.empty()) {
            std::printf("warning: %s: %s\n", row.label.c_str(), row.warning.c_str());
        }
    }
    if (settings.quick) {
        std::printf("\ncallgrind dumps (key, frames collected, entities):\n");
        for (const Row& row : rows) {
            std::printf("  %-32s %6d %9zu\n", row.key.c_str(), row.cost.frames_per_round,
                        row.entities);
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    Settings settings;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--quick") {
            settings.quick = true;
        } else {
            std::fprintf(stderr, "usage: %s [--quick]\n", argv[0]);
            return 2;
        }
    }

    Bench bench(settings);
    const bool counted_at_start = bench.counter().available();
    if (counted_at_start) {
        std::printf("instructions: CPU counter (perf_event_open, user space only)\n");
    } else {
        std::printf("instructions: n/a, %s\n", bench.counter().why_unavailable().c_str());
        if (!bench_support::under_valgrind()) {
            std::printf(
                "  only time figures below; for instruction counts run --quick under "
                "callgrind (see the top of bench/frame_bench.cpp)\n");
        }
    }
    if (bench_support::under_valgrind()) {
        std::printf("under valgrind: time figures are valgrind's, not the machine's\n");
    } else if (settings.quick) {
        std::printf("quick run: time figures are rough\n");
    }

    bench.empty_world();
    for (std::size_t per_object : {1u, 10u}) {
        for (std::size_t count : {1000u, 10000u, 100000u}) bench.updates(count, per_object);
    }
    bench.sleepers(100000);
    bench.pulsers(1000, 0);
    bench.pulsers(1000, 100000);

    // The counter may give up mid-run; later rows then read n/a.
    if (counted_at_start && !bench.counter().available()) {
        std::printf("(instructions n/a: %s)\n", bench.counter().why_unavailable().c_str());
    }
    print_table(bench, settings);
    return 0;
}
