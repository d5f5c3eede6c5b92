// What pedestrians cost: headless frames of the real game scene with 30, 100
// and 300 pedestrians (the car parked), per pedestrian beside DetourCrowd
// alone moving as many agents over the same mesh with the same wandering;
// and the city's navigation mesh build, cold and from its cache. Prints
// figures only; nothing here passes or fails. Goal: the pedestrian layer at
// most 1.5 times DetourCrowd alone, and 300 pedestrians well inside a 60 fps
// frame on one core.
//
//   build/release/bench/pedestrian_bench           full run
//   build/release/bench/pedestrian_bench --quick   fewer frames
//
// Instructions come from the CPU's counter where there is one, else n/a.
// Then callgrind counts them: each scenario's measured frames go into dumps
// of their own (frames_<n>, crowd_<n>), read with callgrind_annotate:
//   valgrind --tool=callgrind --collect-atstart=no --callgrind-out-file=cg.out
//       build/release/bench/pedestrian_bench --quick        (one command line)

#include <DetourCrowd.h>
#include <DetourNavMeshQuery.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <glm/glm.hpp>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "app/runner/game_session.h"
#include "callgrind_scope.h"
#include "instruction_counter.h"
#include "platform/core/world.h"
#include "platform/nav/nav_agent.h"
#include "platform/nav/nav_mesh.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
constexpr float kDt = 1.0f / 60.0f;

struct Figures {
    double instructions = 0;  // per frame, mean; 0 without a counter
    double p50_ms = 0, p99_ms = 0, mean_ms = 0;
    int agents = 0;  // how many crowd agents the frames stepped
};

Figures summarise(std::vector<double>& ms, double instructions, int frames) {
    Figures f;
    std::sort(ms.begin(), ms.end());
    f.p50_ms = ms[ms.size() / 2];
    f.p99_ms = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
    for (double m : ms) f.mean_ms += m / static_cast<double>(ms.size());
    f.instructions = instructions / frames;
    return f;
}

struct Session {
    std::unique_ptr<game::GameSession> session;
    engine::World& world() { return session->world(); }
};

Session open_city(const fs::path& data) {
    game::GameSession::Config config;
    config.data_dir = data;
    config.content_dir = GAME_CONTENT_DIR;
    config.cache_dir = data / "cache";
    Session s{std::make_unique<game::GameSession>(config)};
    if (!s.session->start(2)) std::exit(1);
    return s;
}

// The scene's spawn points on the sidewalks.
std::vector<glm::vec3> sidewalk_points(engine::World& world) {
    std::vector<glm::vec3> points;
    for (engine::GameObject* o : world.objects_in_hierarchy_order()) {
        if (o->name().rfind("point_", 0) == 0) points.push_back(o->transform().position());
    }
    return points;
}

// The city with `count` pedestrians (the scene's own replaced), warmed up.
Session city_with(int count, const fs::path& data, int warm_frames) {
    Session s = open_city(data);
    s.session->run_frame(kDt);
    for (engine::GameObject* o : s.world().find_with_tag("Human")) s.world().destroy(*o);
    s.session->run_frame(kDt);
    const auto points = sidewalk_points(s.world());
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> jitter(-8.0f, 8.0f);
    const char* looks[] = {"pedestrian_0", "pedestrian_1", "pedestrian_2", "pedestrian_3"};
    for (int i = 0; i < count; ++i) {
        glm::vec3 at = points[static_cast<std::size_t>(i) % points.size()];
        // Along the strip: points sit in the middle of 48 m strips.
        at += glm::vec3(jitter(rng), 0.0f, jitter(rng)) * 0.1f;
        s.world().instantiate(looks[i % 4], at, glm::quat(1, 0, 0, 0));
    }
    for (int i = 0; i < warm_frames; ++i) s.session->run_frame(kDt);
    return s;
}

Figures measure_frames(Session& s, int frames, bench_support::InstructionCounter& counter,
                       const std::string& key) {
    std::vector<double> ms;
    double instructions = 0;
    {
        const bench_support::CallgrindScope collect(key);
        for (int i = 0; i < frames; ++i) {
            const auto t0 = Clock::now();
            counter.start();
            s.session->run_frame(kDt);
            instructions += counter.stop().value_or(0.0);
            ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        }
    }
    return summarise(ms, instructions, frames);
}

// DetourCrowd alone: as many agents on the same mesh at the pedestrians'
// places, wandering as they do (a new random target whenever one idles).
Figures measure_crowd_alone(Session& s, int frames, bench_support::InstructionCounter& counter,
                            const std::string& key) {
    engine::NavMesh& nav = engine::navigation(s.world());
    const dtNavMesh* mesh = nav.query()->getAttachedNavMesh();
    std::unique_ptr<dtCrowd, void (*)(dtCrowd*)> crowd(dtAllocCrowd(), dtFreeCrowd);
    crowd->init(engine::NavMesh::kMaxAgents, 1.0f, const_cast<dtNavMesh*>(mesh));
    const engine::NavTriangulation tri = nav.triangulation();
    glm::vec3 lo(INFINITY), hi(-INFINITY);
    for (const glm::vec3& v : tri.vertices) {
        lo = glm::min(lo, v);
        hi = glm::max(hi, v);
    }
    const float radius = glm::distance(lo, hi) / 100.0f;
    std::vector<int> agents;
    for (engine::GameObject* o : s.world().find_with_tag("Human")) {
        auto* a = o->get_component<engine::NavAgent>();
        if (!a || !a->on_mesh()) continue;
        dtCrowdAgentParams params = nav.crowd()->getAgent(a->crowd_index())->params;
        const glm::vec3 p = o->transform().position();
        agents.push_back(crowd->addAgent(&p.x, &params));
    }
    std::mt19937 rng(11);
    auto draw = [&](float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng); };
    const float extents[3] = {2, 4, 2};
    std::vector<double> ms;
    double instructions = 0;
    {
        const bench_support::CallgrindScope collect(key);
        for (int f = 0; f < frames; ++f) {
            const auto t0 = Clock::now();
            counter.start();
            for (int idx : agents) {
                const dtCrowdAgent* a = crowd->getAgent(idx);
                if (a->targetState >= DT_CROWDAGENT_TARGET_REQUESTING &&
                    a->targetState <= DT_CROWDAGENT_TARGET_WAITING_FOR_PATH) {
                    continue;
                }
                if (glm::length(glm::vec3(a->nvel[0], a->nvel[1], a->nvel[2])) >= 0.1f) continue;
                const glm::vec3 target(draw(lo.x, hi.x), draw(lo.y, hi.y), draw(lo.z, hi.z));
                const engine::NavMeshHit hit = nav.sample_position(target, radius, 1);
                if (!hit.hit) continue;
                dtPolyRef ref = 0;
                float nearest[3];
                nav.query()->findNearestPoly(&hit.position.x, extents, &nav.walk_filter(), &ref,
                                             nearest);
                if (ref) crowd->requestMoveTarget(idx, ref, nearest);
            }
            crowd->update(kDt, nullptr);
            instructions += counter.stop().value_or(0.0);
            ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        }
    }
    Figures figures = summarise(ms, instructions, frames);
    figures.agents = static_cast<int>(agents.size());
    return figures;
}

std::string fmt(double value, const char* unit) {
    char text[64];
    if (value <= 0) return "n/a";
    std::snprintf(text, sizeof text, "%.0f%s", value, unit);
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    const bool quick = argc > 1 && std::string(argv[1]) == "--quick";
    const int frames = quick ? 60 : 600;
    const int warm = quick ? 60 : 240;
    bench_support::InstructionCounter counter;
    if (!counter.available())
        std::printf("instructions: n/a (%s)\n", counter.why_unavailable().c_str());
    const fs::path data =
        fs::temp_directory_path() / ("pedestrian_bench_" + std::to_string(::getpid()));
    fs::create_directories(data);

    // The navigation mesh of the city: cold, then from the cache it wrote.
    for (const char* kind : {"cold", "cached"}) {
        Session s = open_city(data);
        const auto t0 = Clock::now();
        engine::navigation(s.world()).ensure_built();
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        std::printf("navigation mesh build, %-6s: %8.1f ms (%s)\n", kind, ms,
                    engine::navigation(s.world()).source() == engine::NavMeshSource::cache
                        ? "read from the cache"
                        : "built");
    }

    Session empty = city_with(0, data, warm);
    const Figures base = measure_frames(empty, frames, counter, "frames_0");
    std::printf("\nframe without pedestrians: p50 %.3f ms, p99 %.3f ms, %s instructions\n",
                base.p50_ms, base.p99_ms, fmt(base.instructions, "").c_str());
    std::printf("\n%5s | %-32s | %-32s | %-24s | %s\n", "peds", "frame p50 / p99 (ms)",
                "pedestrians per ped per frame", "DetourCrowd alone per agent", "ratio");
    for (int count : {30, 100, 300}) {
        Session s = city_with(count, data, warm);
        const Figures with = measure_frames(s, frames, counter, "frames_" + std::to_string(count));
        const Figures alone =
            measure_crowd_alone(s, frames, counter, "crowd_" + std::to_string(count));
        const double ped_ms = (with.mean_ms - base.mean_ms) / count;
        // Per agent it really stepped: the scene's own pedestrians walk beside the spawned ones.
        const double crowd_ms = alone.mean_ms / alone.agents;
        const double ped_ins =
            with.instructions > 0 ? (with.instructions - base.instructions) / count : 0;
        const double crowd_ins = alone.instructions / alone.agents;
        char left[64], right[64], ratio[64];
        std::snprintf(left, sizeof left, "%s ins, %.2f us", fmt(ped_ins, "").c_str(),
                      ped_ms * 1000);
        std::snprintf(right, sizeof right, "%s ins, %.2f us", fmt(crowd_ins, "").c_str(),
                      crowd_ms * 1000);
        std::snprintf(ratio, sizeof ratio, "%.2fx %s",
                      ped_ins > 0 ? ped_ins / crowd_ins : ped_ms / crowd_ms,
                      ped_ins > 0 ? "(instructions)" : "(time)");
        std::printf("%5d | %7.3f / %7.3f                | %-32s | %-24s | %s\n", count, with.p50_ms,
                    with.p99_ms, left, right, ratio);
    }
    std::error_code error;
    fs::remove_all(data, error);
    return 0;
}
