// What a physics step costs through the engine (PhysicsWorld::step: syncing
// bodies and colliders with their objects, Bullet's step, writing poses back,
// finding and delivering touches) beside the same Bullet world stepped
// directly (stepSimulation alone). Prints figures only; nothing here passes or
// fails. Goal: the engine's step at most 1.3 times Bullet's own.
//
//   build/release/bench/physics_bench           full run, best of many rounds
//   build/release/bench/physics_bench --quick   one short round per scenario
//
// Instructions come from the CPU's counter (perf_event_open, user space only)
// where there is one; virtual machines and containers often have none and the
// table says n/a. Then callgrind counts them: each scenario's measured steps
// go into dumps of their own, bullet_<key> and engine_<key>:
//   valgrind --tool=callgrind --collect-atstart=no --callgrind-out-file=cg.out
//       build/release/bench/physics_bench --quick        (one command line)

#include <BulletDynamics/Vehicle/btRaycastVehicle.h>
#include <btBulletDynamicsCommon.h>
#include <linux/perf_event.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "callgrind_scope.h"
#include "instruction_counter.h"
#include "platform/core/class_registry.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_classes.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/scene_io/scene_loader.h"
#include "platform/vehicle/vehicle_classes.h"

namespace {

// Both worlds advance by this same amount per call, so one Bullet step can be set against one
// engine step.
constexpr float kStep = 0.02f;
// Must stay at 50 or below to keep the two-level grid: box_position starts a new level every 25
// boxes.
constexpr int kBoxes = 50;
constexpr int kStatics = 1000;
// 150 steps of 0.02 s are 3 s of simulated time, which covers the drop and leaves the boxes in
// contact before any round is counted.
constexpr int kSettleSteps = 150;
constexpr double kGoalRatio = 1.3;

// ---- The scenes, built twice -------------------------------------------------------

struct Scene {
    bool awake = true;     // bodies never sleep (the cost of a busy scene)
    bool statics = false;  // a city's worth of static boxes away from the action
    bool car = false;      // the player's car driving circles
};

// Boxes in a 5 x 5 grid, two high, dropped a little above where they rest.
glm::vec3 box_position(int i) {
    // Box 37 has column 12 and level 1, so x = 2 * 1.6 - 3.2 = 0, z = 2 * 1.6 - 3.2 = 0 and y =
    // 0.52 + 1.02 = 1.54. The boxes are 1 m cubes, so each level starts with a 0.02 m gap below
    // it.
    const int column = i % 25;
    const int level = i / 25;
    return {static_cast<float>(column % 5) * 1.6f - 3.2f, 0.52f + 1.02f * static_cast<float>(level),
            static_cast<float>(column / 5) * 1.6f - 3.2f};
}

// Static boxes scattered over the ground, none touching the grid.
glm::vec3 static_position(int i) {
    // The radius grows from 20 m to 169.85 m at i = 999, clear of the grid, which ends 3.7 m from
    // the centre on each axis, and still inside the 200 m half-width of the ground. The car starts
    // 60 m out, within these radii, so a scene with both statics and car would need its start
    // checked first.
    const float angle = static_cast<float>(i) * 2.39996f;
    const float radius = 20.0f + 0.15f * static_cast<float>(i);
    return {radius * std::cos(angle), 1.0f, radius * std::sin(angle)};
}

// Shared by RawWorld::add_car and car_object, so both cars start at the same place, well away from
// the boxes.
constexpr glm::vec3 kCarStart{0.0f, 0.02f, -60.0f};

// The same world, Bullet alone, as a game without the engine would set it up.
class RawWorld {
public:
    // Mirrors EngineWorld's constructor: a change to a shape, mass or position here needs the same
    // change there, or the ratio compares two different scenes. The ground's half height of 0.5 at
    // y = -0.5 puts its top at 0.
    explicit RawWorld(const Scene& scene) {
        world_.setGravity(btVector3(0, -9.81f, 0));
        add_static(ground_shape_, btVector3(0, -0.5f, 0));
        for (int i = 0; i < kBoxes; ++i) {
            const glm::vec3 p = box_position(i);
            btRigidBody* body =
                add_dynamic(box_shape_, 1.0f, btTransform::getIdentity(), btVector3(p.x, p.y, p.z));
            // Without this Bullet puts resting boxes to sleep and the step gets much cheaper,
            // which is what the "settled" case measures.
            if (scene.awake) body->setActivationState(DISABLE_DEACTIVATION);
        }
        if (scene.statics) {
            for (int i = 0; i < kStatics; ++i) {
                const glm::vec3 p = static_position(i);
                add_static(static_shape_, btVector3(p.x, p.y, p.z));
            }
        }
        if (scene.car) add_car();
    }
    // The world keeps plain pointers to the bodies and the vehicle and does not own them. Both are
    // declared after world_ and so are destroyed before it, which means they have to be taken out
    // here while they still exist.
    ~RawWorld() {
        if (vehicle_) world_.removeAction(vehicle_.get());
        for (auto& body : bodies_) world_.removeRigidBody(body.get());
    }

    // With zero substeps Bullet takes exactly one step of kStep, with no time accumulator or
    // interpolation, so each call does the same amount of simulated time.
    void step() { world_.stepSimulation(kStep, 0); }

private:
    void add_static(btCollisionShape& shape, const btVector3& at) {
        // Zero mass makes the body static, and without a motion state Bullet takes the pose from
        // m_startWorldTransform.
        btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, &shape);
        info.m_startWorldTransform.setOrigin(at);
        bodies_.push_back(std::make_unique<btRigidBody>(info));
        world_.addRigidBody(bodies_.back().get());
    }

    btRigidBody* add_dynamic(btCollisionShape& shape, float mass, const btTransform& offset,
                             const btVector3& at) {
        btVector3 inertia(0, 0, 0);
        shape.calculateLocalInertia(mass, inertia);
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, &shape, inertia);
        // The offset applies in the body's own frame before the move to `at`. Both callers pass
        // identity, so the body starts exactly at `at`.
        info.m_startWorldTransform = btTransform(btQuaternion::getIdentity(), at) * offset;
        bodies_.push_back(std::make_unique<btRigidBody>(info));
        btRigidBody* body = bodies_.back().get();
        // Bullet scales angular velocity by (1 - damping)^dt, so this value gives a decay of
        // exp(-0.05 * dt). For a 0.02 s step that is exp(-0.001), about 0.999.
        body->setDamping(0.0f, 1.0f - std::exp(-0.05f));
        // These limits matter only for bodies that may sleep, so they have no effect once
        // DISABLE_DEACTIVATION is set.
        body->setSleepingThresholds(0.1f, 0.1f);
        world_.addRigidBody(body);
        return body;
    }

    // car01's build, as the vehicle sets it up: a 1.8 x 1 x 4.2 box 0.8 m up,
    // the centre of mass 0.45 m up, four raycast wheels.
    void add_car() {
        // A Bullet body's origin is its centre of mass, so the box centre at 0.8 m becomes 0.8 -
        // 0.45 = 0.35 here. The compound shape exists to carry that shift.
        car_shape_.addChildShape(btTransform(btQuaternion::getIdentity(), btVector3(0, 0.35f, 0)),
                                 &car_box_);
        const btVector3 com(kCarStart.x, kCarStart.y + 0.45f, kCarStart.z);
        btRigidBody* chassis = add_dynamic(car_shape_, 1200.0f, btTransform::getIdentity(), com);
        btRaycastVehicle::btVehicleTuning tuning;
        tuning.m_suspensionStiffness = 30.0f;
        tuning.m_suspensionCompression = 2.4f;
        tuning.m_suspensionDamping = 3.0f;
        tuning.m_maxSuspensionTravelCm = 30.0f;
        tuning.m_frictionSlip = 2.0f;
        // Caps each wheel's suspension force at twice the weight of the whole car, 23544 N.
        tuning.m_maxSuspensionForce = 1200.0f * 9.81f * 2.0f;
        raycaster_ = std::make_unique<btDefaultVehicleRaycaster>(&world_);
        vehicle_ = std::make_unique<btRaycastVehicle>(tuning, chassis, raycaster_.get());
        // Axis indices for right, up and forward: x, y and z.
        vehicle_->setCoordinateSystem(0, 1, 2);
        // Wheel radius plus rest length, less the sag under load, made relative to the centre of
        // mass. Bullet scales stiffness by chassis mass, so four wheels at 30 carry the car at a
        // sag of 9.81 / (4 * 30) = 0.082 m. The result is about 0.118, and the wheels start near
        // equilibrium instead of bouncing.
        const float mount_y = 0.35f + 0.3f - 9.81f / 120.0f - 0.45f;
        for (int i = 0; i < 4; ++i) {
            const bool front = i < 2;
            // Even wheels are at negative x and the first two are in front, giving the order fl,
            // fr, rl, rr used in car_object.
            const btVector3 at(i % 2 == 0 ? -0.85f : 0.85f, mount_y, front ? 1.3f : -1.3f);
            vehicle_->addWheel(at, btVector3(0, -1, 0), btVector3(-1, 0, 0), 0.3f, 0.35f, tuning,
                               front);
        }
        for (int i = 0; i < 4; ++i) {
            // Drive goes to the rear wheels and steering to the front ones. Bullet keeps these
            // values between steps, so setting them once holds the car in a turn for the whole
            // run.
            vehicle_->getWheelInfo(i).m_rollInfluence = 0.2f;
            if (i >= 2) vehicle_->applyEngineForce(1200.0f, i);
            if (i < 2) vehicle_->setSteeringValue(0.25f, i);
        }
        // The chassis stays awake whatever scene.awake says, since a sleeping car would stop
        // costing anything.
        chassis->setActivationState(DISABLE_DEACTIVATION);
        world_.addAction(vehicle_.get());
    }

    // Declaration order matters: world_ takes pointers to the four objects above it, and bodies_
    // use the shapes, so each must be built before its users and destroyed after them. The
    // raycaster likewise comes before the vehicle that points to it.
    btDefaultCollisionConfiguration configuration_;
    btCollisionDispatcher dispatcher_{&configuration_};
    btDbvtBroadphase broadphase_;
    btSequentialImpulseConstraintSolver solver_;
    btDiscreteDynamicsWorld world_{&dispatcher_, &broadphase_, &solver_, &configuration_};
    btBoxShape ground_shape_{btVector3(200, 0.5f, 200)};
    btBoxShape box_shape_{btVector3(0.5f, 0.5f, 0.5f)};
    btBoxShape static_shape_{btVector3(0.5f, 1.0f, 0.5f)};
    btBoxShape car_box_{btVector3(0.9f, 0.5f, 2.1f)};
    btCompoundShape car_shape_;
    std::vector<std::unique_ptr<btRigidBody>> bodies_;
    std::unique_ptr<btVehicleRaycaster> raycaster_;
    std::unique_ptr<btRaycastVehicle> vehicle_;
};

nlohmann::json car_object() {
    using nlohmann::json;
    // Wheel centres sit at 0.35 m, the radius RawWorld gives its wheels, with the same x and z
    // offsets.
    auto wheel = [](const char* name, float x, float z) {
        return json{{"name", name}, {"position", {x, 0.35f, z}}, {"euler", {0, 0, 90}}};
    };
    // The controller names its wheels by path, so "car/fl" and the rest must match the object's
    // name and its children's names. Mass, centre of mass and box repeat the numbers in
    // RawWorld::add_car.
    return {{"name", "car"},
            {"position", {kCarStart.x, kCarStart.y, kCarStart.z}},
            {"components",
             {{"Rigidbody", {{"mass", 1200}, {"center_of_mass", {0, 0.45, 0}}}},
              {"BoxCollider", {{"center", {0, 0.8, 0}}, {"size", {1.8, 1.0, 4.2}}}},
              {"VehicleController",
               {{"front_left", "car/fl"},
                {"front_right", "car/fr"},
                {"rear_left", "car/rl"},
                {"rear_right", "car/rr"}}}}},
            {"children",
             {wheel("fl", -0.85f, 1.3f), wheel("fr", 0.85f, 1.3f), wheel("rl", -0.85f, -1.3f),
              wheel("rr", 0.85f, -1.3f)}}};
}

// The same world through the engine: objects with Rigidbody and BoxCollider.
class EngineWorld {
public:
    explicit EngineWorld(const Scene& scene) {
        engine::register_physics_classes(registry_);
        engine::register_vehicle_classes(registry_);
        world_ = std::make_unique<engine::World>(registry_);
        world_->set_input(&input_);
        engine::PhysicsWorld::install(*world_);
        // Sizes here are full extents, while btBoxShape takes half extents: 400 x 1 x 400 is the
        // same ground as (200, 0.5, 200) in RawWorld.
        box(world_->create_object("ground"), {0, -0.5f, 0}, {400, 1, 400});
        for (int i = 0; i < kBoxes; ++i) {
            engine::GameObject& o = world_->create_object("box");
            box(o, box_position(i), {1, 1, 1});
            engine::Rigidbody& body = o.add_component<engine::Rigidbody>();
            if (scene.awake) body.bullet_body()->setActivationState(DISABLE_DEACTIVATION);
        }
        if (scene.statics) {
            for (int i = 0; i < kStatics; ++i) {
                box(world_->create_object("building"), static_position(i), {1, 2, 1});
            }
        }
        if (scene.car) {
            const nlohmann::json document = {{"objects", {car_object()}}};
            auto checked = engine::SceneLoader::check_text(registry_, document.dump(), "bench car");
            // If the loader refuses the document, the reason goes to stderr and the world carries
            // on without a car, which is why the lookup further down checks for null.
            if (checked.document) engine::SceneLoader::build(*world_, *checked.document);
            if (!checked.document) std::fprintf(stderr, "car refused: %s\n", checked.error.c_str());
            input_.set_axis("Vertical", 0.6f);
            input_.set_axis("Horizontal", 0.5f);
        }
        // The first frames start components and mount the car; then only steps.
        for (int i = 0; i < 3; ++i) world_->run_frame(kStep);
        if (scene.car) {
            if (auto* car = world_->find("car")) {
                car->get_component<engine::Rigidbody>()->bullet_body()->setActivationState(
                    DISABLE_DEACTIVATION);
            }
        }
    }

    // Runs the physics step alone, the counterpart of RawWorld::step, while frame() runs
    // everything the world does in a frame.
    void step() { engine::physics(*world_).step(kStep); }
    void frame() { world_->run_frame(kStep); }
    engine::World& world() { return *world_; }

private:
    static void box(engine::GameObject& o, const glm::vec3& at, const glm::vec3& size) {
        o.transform().set_position(at);
        o.add_component<engine::BoxCollider>().size = size;
    }

    // The world is given the registry and a pointer to the input, so both are declared first and
    // outlive it.
    engine::ClassRegistry registry_;
    engine::Input input_;
    std::unique_ptr<engine::World> world_;
};

// ---- Measuring ------------------------------------------------------------------------

struct Settings {
    bool quick = false;
    // Both counts apply to full runs only. A quick run uses one round of 20 steps, and that 20 is
    // written out again in measure_pair, print and main, so change them together.
    int rounds = 15;
    int steps_per_round = 200;
};

struct Cost {
    // Starts at infinity so that the first round's time always replaces it; instructions stay
    // empty until a round gets a reading.
    double ns = std::numeric_limits<double>::infinity();
    std::optional<double> instructions;
};

using Clock = std::chrono::steady_clock;

struct Row {
    std::string label;
    // Dynamic bodies only, the divisor for extra ns/body; it must not be zero.
    int bodies;
    Cost raw;
    Cost engine;
};

// One round of `steps` steps, folded into the best so far: noise only ever adds.
template <class Step>
void round(Step&& step, int steps, Cost& cost, bench_support::InstructionCounter& counter) {
    // The counter's system calls stay outside t0 to t1, so they never add to the time. The scope
    // has no key, so the rounds pile up until the caller dumps them.
    counter.start();
    Clock::time_point t0, t1;
    {
        const bench_support::CallgrindScope collect;
        t0 = Clock::now();
        for (int i = 0; i < steps; ++i) step();
        t1 = Clock::now();
    }
    const std::optional<double> instructions = counter.stop();
    // The least time and the least instruction count are kept separately and may come from
    // different rounds.
    cost.ns = std::min(cost.ns, std::chrono::duration<double, std::nano>(t1 - t0).count() /
                                    static_cast<double>(steps));
    if (instructions) {
        const double per_step = *instructions / steps;
        cost.instructions = cost.instructions ? std::min(*cost.instructions, per_step) : per_step;
    }
}

// Both worlds settle, then their rounds alternate so drifts in the machine's
// speed reach both alike.
template <class RawStep, class EngineStep>
void measure_pair(RawStep&& raw, EngineStep&& engine, const Settings& settings,
                  bench_support::InstructionCounter& counter, Row& row, const std::string& key) {
    // Neither world is collected or timed here, and both take the same number of steps, so they
    // enter the rounds at a similar state.
    for (int i = 0; i < kSettleSteps; ++i) {
        raw();
        engine();
    }
    const int rounds = settings.quick ? 1 : settings.rounds;
    const int steps = settings.quick ? 20 : settings.steps_per_round;
    // One world's rounds all run before its dump, because a dump holds everything collected since
    // the last one. Alternating here would mix Bullet's and the engine's counts.
    for (int r = 0; r < rounds; ++r) round(raw, steps, row.raw, counter);
    bench_support::dump_callgrind("bullet_" + key);
    for (int r = 0; r < rounds; ++r) round(engine, steps, row.engine, counter);
    bench_support::dump_callgrind("engine_" + key);
    // Timing rounds interleaved once more (callgrind gets its counts above).
    if (!bench_support::under_valgrind()) {
        // These rounds fold into the same Cost, so they can only lower a figure. Under valgrind
        // they would also be collected after the last dump and end up in the next scenario's.
        for (int r = 0; r < rounds; ++r) {
            round(raw, steps, row.raw, counter);
            round(engine, steps, row.engine, counter);
        }
    }
}

void print(const std::vector<Row>& rows, const Settings& settings) {
    std::printf("\n%-44s %6s %12s %12s %7s %12s %9s  %s\n", "scenario", "bodies", "Bullet ns",
                "engine ns", "ratio", "extra ns/body", "instr x", "goal");
    std::printf("%s\n", std::string(118, '-').c_str());
    for (const Row& row : rows) {
        // With Bullet at 10000 ns, the engine at 12000 ns and 50 bodies, the ratio is 1.200 and
        // the extra is 40.0 ns/body. The goal is tested on the unrounded ratio, so 1.3004 prints
        // as 1.300 and is still marked over.
        const double ratio = row.engine.ns / row.raw.ns;
        const double per_body = (row.engine.ns - row.raw.ns) / row.bodies;
        std::string instr = "n/a";
        // Needs a reading from both sides; if the counter gave up between them the column stays
        // n/a.
        if (row.raw.instructions && row.engine.instructions) {
            char text[32];
            std::snprintf(text, sizeof text, "%.3f",
                          *row.engine.instructions / *row.raw.instructions);
            instr = text;
        }
        std::printf("%-44s %6d %12.0f %12.0f %7.3f %12.1f %9s  <= %.1f%s\n", row.label.c_str(),
                    row.bodies, row.raw.ns, row.engine.ns, ratio, per_body, instr.c_str(),
                    kGoalRatio, ratio <= kGoalRatio ? "" : "  (over)");
    }
    std::printf(
        "\nns per physics step (best of %d round(s) of %d steps, after %d settling steps).\n"
        "Bullet: stepSimulation(0.02, 0) alone on the same shapes and count. engine: the\n"
        "World's physics step hook (PhysicsWorld::step). ratio = engine / Bullet; extra ns/body\n"
        "= the difference per dynamic body. 'instr x' is the same ratio in instructions.\n",
        settings.quick ? 1 : settings.rounds, settings.quick ? 20 : settings.steps_per_round,
        kSettleSteps);
}

}  // namespace

int main(int argc, char** argv) {
    Settings settings;
    for (int i = 1; i < argc; ++i) {
        if (std::string_view(argv[i]) == "--quick") {
            settings.quick = true;
        } else {
            std::fprintf(stderr, "usage: %s [--quick]\n", argv[0]);
            return 2;
        }
    }
    // One counter serves all scenarios. Once it gives up, later rounds add only times, and
    // instruction figures already taken are kept.
    bench_support::InstructionCounter counter;
    if (!counter.available()) {
        std::printf("instructions: n/a, %s\n", counter.why_unavailable().c_str());
    }

    struct Case {
        const char* key;
        const char* label;
        Scene scene;
        int bodies;
    };
    // Scene flags are in the order awake, statics, car. The keys become part of the dump names, so
    // they must differ from each other.
    const Case cases[] = {
        {"awake", "50 boxes, awake", {true, false, false}, kBoxes},
        {"settled", "50 boxes, settled (sleeping allowed)", {false, false, false}, kBoxes},
        {"statics", "50 boxes awake + 1000 static boxes", {true, true, false}, kBoxes},
        {"car", "50 boxes awake + the player's car", {true, false, true}, kBoxes + 1},
    };
    std::vector<Row> rows;
    for (const Case& c : cases) {
        Row row{c.label, c.bodies, {}, {}};
        // Fresh worlds for each case, destroyed at the end of the iteration, so no case inherits
        // another's bodies or state.
        RawWorld raw(c.scene);
        EngineWorld engine_world(c.scene);
        measure_pair([&] { raw.step(); }, [&] { engine_world.step(); }, settings, counter, row,
                     c.key);
        rows.push_back(row);
    }
    print(rows, settings);

    // The whole frame with the car, for reference: its fixed_update and
    // update (wheel models) come on top of the step.
    EngineWorld car_world({true, false, true});
    Cost frame;
    // Settles with whole frames, outside any CallgrindScope, so this part is left out of the
    // frame_car dump.
    for (int i = 0; i < kSettleSteps; ++i) car_world.frame();
    for (int r = 0; r < (settings.quick ? 1 : settings.rounds); ++r) {
        round([&] { car_world.frame(); }, settings.quick ? 20 : settings.steps_per_round, frame,
              counter);
    }
    bench_support::dump_callgrind("frame_car");
    std::printf("\nfor reference, a whole run_frame(0.02) of the car scene: %.0f ns\n", frame.ns);
    if (settings.quick) {
        // The total per dump is rounds times steps, which is 1 * 20 in a quick run. Divide a
        // dump's count by it to get instructions per step.
        std::printf("\ncallgrind dumps: bullet_<key> and engine_<key>, %d steps each; keys:", 20);
        for (const Case& c : cases) std::printf(" %s", c.key);
        std::printf("\n");
    }
    return 0;
}
