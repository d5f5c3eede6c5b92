// What a frame of the game scene costs with its traffic: 8/8, 40/80 and
// 100/200 vehicles/pedestrians, by subsystem (physics, vehicle AI, scene,
// visibility), p50 and p99; the cost of one traffic car per frame beside a
// bare raycast vehicle (the same cars parked with their drivers off); and the
// real-time factor of the headless run. Fixed seed and delta. Prints figures
// only; nothing here passes or fails. Goal: 40/80 well inside a 60 fps frame
// (16.7 ms) on one core.
//
//   build/release/bench/traffic_bench            600 measured frames a case
//   build/release/bench/traffic_bench --quick    120
//
// Pedestrians are stand-ins until the game's own land: a kinematic capsule
// with a despawner, listed in humansTemplates as the game's will be; they
// cost physics and despawn checks, no behaviour.
//
// Instructions come from the CPU's counter where there is one, else n/a.
// Then callgrind counts them: each case's measured frames go into a dump of
// their own (city_<vehicles>_<pedestrians>, driving_<n>, parked_<n>):
//   valgrind --tool=callgrind --collect-atstart=no --callgrind-out-file=cg.out
//       build/release/bench/traffic_bench --quick        (one command line)

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/runner/game_session.h"
#include "callgrind_scope.h"
#include "instruction_counter.h"
#include "platform/core/frame_profile.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/traffic/traffic_driver.h"
#include "platform/traffic/traffic_system.h"
#include "platform/ui/button.h"
#include "platform/vehicle/vehicle_controller.h"
#include "population/ai_contoller.h"
#include "support/stand_in_walker.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr float kDelta = 1.0f / 60.0f;

double seconds_since(Clock::time_point t) {
    return std::chrono::duration<double>(Clock::now() - t).count();
}

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    const std::size_t i =
        std::min(v.size() - 1, static_cast<std::size_t>(p * (v.size() - 1) + 0.5));
    return v[i];
}

struct Frames {
    std::vector<double> total, physics, ai, visibility, scene;  // [Units: ms]
    double wall = 0.0;                                          // [Units: s]
    std::optional<double> instructions;
};

// The game scene from a copy of the content with the stand-in pedestrian.
class City {
public:
    City(const std::filesystem::path& content, int vehicles, int humans) {
        config_.content_dir = content;
        config_.data_dir = data_ / "data";
        config_.seed = 42;
        session_ = std::make_unique<game::GameSession>(config_);
        session_->start(2);
        game::AIContoller* ai = game::AIContoller::manager.get();
        ai->maxVehicles = vehicles;
        ai->maxHumans = humans;
        ai->humansTemplates = {"walker"};
        engine::World& w = session_->world();
        // The frame profile times the physics and visibility services.
        w.set_profile(&profile_);
        session_->run_frame(kDelta);
        engine::press_control(w, "button_back");
        // Fill the caps (or give up after 60 s of game time), then settle.
        for (int i = 0; i < 60 * 60; ++i) {
            session_->run_frame(kDelta);
            if (ai->currentVehicles >= vehicles && ai->currentHumans >= humans) break;
        }
        for (int i = 0; i < 5 * 60; ++i) session_->run_frame(kDelta);
    }
    ~City() {
        session_.reset();
        std::error_code ignored;
        std::filesystem::remove_all(data_, ignored);
    }
    City(const City&) = delete;
    City& operator=(const City&) = delete;

    // With a dump key, callgrind collects these frames into a dump of that name.
    Frames measure(int count, bench_support::InstructionCounter& counter,
                   const std::string& dump_key = "") {
        std::optional<bench_support::CallgrindScope> collect;
        if (!dump_key.empty()) collect.emplace(dump_key);
        Frames f;
        const auto began = Clock::now();
        counter.start();
        for (int i = 0; i < count; ++i) {
            const auto t = Clock::now();
            session_->run_frame(kDelta);
            const double total = seconds_since(t);
            const double physics = profile_.last_frame("physics") / 1e6;  // [Units: s]
            const double visibility = profile_.last_frame("visibility") / 1e6;
            const double ai =
                (profile_.last_frame("traffic") + profile_.last_frame("traffic_spawning")) / 1e6;
            f.total.push_back(total * 1e3);
            f.physics.push_back(physics * 1e3);
            f.ai.push_back(ai * 1e3);
            f.visibility.push_back(visibility * 1e3);
            f.scene.push_back((total - physics - visibility - ai) * 1e3);
        }
        f.instructions = counter.stop();
        f.wall = seconds_since(began);
        collect.reset();
        return f;
    }

    // The same cars with nobody driving: raycast vehicles parked on their brakes.
    void park_every_car() {
        for (engine::TrafficDriver* driver : engine::traffic(session_->world()).drivers()) {
            driver->set_enabled(false);
            if (auto* car = driver->get_component<engine::VehicleController>())
                car->control = false;
        }
    }

    int vehicles() const { return game::AIContoller::manager->currentVehicles; }
    int humans() const { return game::AIContoller::manager->currentHumans; }

private:
    std::filesystem::path data_ =
        std::filesystem::temp_directory_path() / ("traffic_bench_" + std::to_string(::getpid()));
    game::GameSession::Config config_;
    engine::FrameProfile profile_;  // outlives the session that reports to it
    std::unique_ptr<game::GameSession> session_;
};

void print_row(const char* name, const std::vector<double>& v) {
    std::printf("    %-11s p50 %7.3f ms   p99 %7.3f ms\n", name, percentile(v, 0.5),
                percentile(v, 0.99));
}

double mean(const std::vector<double>& v) {
    double sum = 0.0;
    for (double x : v) sum += x;
    return v.empty() ? 0.0 : sum / static_cast<double>(v.size());
}

}  // namespace

int main(int argc, char** argv) {
    int frames = 600;
    for (int i = 1; i < argc; ++i) {
        if (std::string_view(argv[i]) == "--quick") {
            frames = 120;
        } else {
            std::fprintf(stderr, "usage: %s [--quick]\n", argv[0]);
            return 2;
        }
    }
    // The content with the stand-in pedestrian beside the game's templates.
    const std::filesystem::path content = std::filesystem::temp_directory_path() /
                                          ("traffic_bench_content_" + std::to_string(::getpid()));
    std::filesystem::remove_all(content);
    testing_support::copy_content_with_walker(content);
    engine::log::set_sink([](std::string_view) {});

    bench_support::InstructionCounter counter;
    std::printf("traffic_bench: game scene, seed 42, delta 1/60 s, %d measured frames a case\n",
                frames);
    if (!counter.available())
        std::printf("instructions: n/a (%s)\n", counter.why_unavailable().c_str());

    const int cases[][2] = {{0, 0}, {8, 8}, {40, 80}, {100, 200}};
    std::optional<Frames> empty;
    for (const auto& c : cases) {
        City city(content, c[0], c[1]);
        Frames f = city.measure(frames, counter,
                                "city_" + std::to_string(c[0]) + "_" + std::to_string(c[1]));
        std::printf("\n%d/%d vehicles/pedestrians (alive: %d/%d)\n", c[0], c[1], city.vehicles(),
                    city.humans());
        print_row("frame", f.total);
        print_row("physics", f.physics);
        print_row("vehicle AI", f.ai);
        print_row("visibility", f.visibility);
        print_row("scene", f.scene);
        std::printf("    real-time factor %.1f (game seconds per wall second)\n",
                    frames * kDelta / f.wall);
        if (c[0] == 0) empty = f;
    }

    // One car's share of a frame: driving, then parked with its driver off
    // (a bare raycast vehicle), over the empty city; no pedestrians.
    std::printf("\nper vehicle per frame, over the empty city:\n");
    for (const int vehicles : {40, 100}) {
        City city(content, vehicles, 0);
        const Frames driving = city.measure(frames, counter, "driving_" + std::to_string(vehicles));
        city.park_every_car();
        city.measure(60, counter);  // let them come to rest
        const Frames parked = city.measure(frames, counter, "parked_" + std::to_string(vehicles));
        const double n = static_cast<double>(city.vehicles());
        const double car_us = (mean(driving.total) - mean(empty->total)) * 1e3 / n;
        const double bare_us = (mean(parked.total) - mean(empty->total)) * 1e3 / n;
        std::printf("    %3d cars: traffic car %.2f us, bare raycast vehicle %.2f us, ratio %.2f\n",
                    city.vehicles(), car_us, bare_us, bare_us > 0 ? car_us / bare_us : 0.0);
        if (driving.instructions && parked.instructions && empty->instructions) {
            const double base = *empty->instructions / frames;
            std::printf("              instructions: traffic car %.0f, bare %.0f\n",
                        (*driving.instructions / frames - base) / n,
                        (*parked.instructions / frames - base) / n);
        }
    }
    std::filesystem::remove_all(content);
    return 0;
}
