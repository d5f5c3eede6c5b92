// The traffic of the real game scene over a long drive: cars stay on their
// lanes and keep moving, stop at red lights, far unseen ones go and new ones
// come near the player, within the caps; and a crowded city stays sound.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "platform/core/game_object.h"
#include "platform/input/input.h"
#include "platform/traffic/traffic_driver.h"
#include "platform/traffic/traffic_lane.h"
#include "platform/traffic/traffic_system.h"
#include "platform/traffic/vehicle_camera.h"
#include "platform/ui/button.h"
#include "population/ai_contoller.h"
#include "population/destroy_far_object.h"
#include "support/game_world.h"
#include "support/stand_in_walker.h"
#include "vehicle/aicar_randomcolor.h"

namespace {

using engine::TrafficDriver;
using game::AIContoller;

// Thirty frames make a second, so the products with 30 below are seconds turned into frames.
constexpr float kDelta = 1.0f / 30.0f;
// The generator's grid: a street every 120 m, nine each way, ending at the outer kerbs.
constexpr float kStreetLines[] = {-480, -360, -240, -120, 0, 120, 240, 360, 480};
// The outermost line plus half a street: 480 + 6.
constexpr float kStreetEnd = 486.0f;
constexpr float kCentreX = 0.0f;
constexpr float kCentreZ = -1327.8f;
constexpr float kHalfStreet = 6.0f;

// On the asphalt of some street of the grid.
bool on_street(const glm::vec3& p) {
    // Works relative to the middle of the grid. For example, (90, -1207.8) gives x = 90, near no
    // line, but z = 120, which is on one, so the point counts as on a street.
    const float x = p.x - kCentreX;
    const float z = p.z - kCentreZ;
    // Without this bound a street's strip would go on for ever beyond the end of the city.
    if (std::abs(x) > kStreetEnd || std::abs(z) > kStreetEnd) return false;
    for (const float line : kStreetLines) {
        if (std::abs(x - line) < kHalfStreet || std::abs(z - line) < kHalfStreet) return true;
    }
    return false;
}

// Runs the real game scene. Each test calls start() itself, because the cap on cars and the
// content folder differ between them.
class TrafficSceneTest : public ::testing::Test {
protected:
    // A negative `max_vehicles` keeps the cap the scene came with, while 0 leaves the streets
    // without traffic. The fixed seed makes a failure repeatable.
    void start(int max_vehicles = -1, const std::filesystem::path& content = GAME_CONTENT_DIR) {
        scene.config.content_dir = content;
        scene.config.seed = 7;
        ASSERT_TRUE(scene.start());
        // The manager is read only after the scene has started. The pointer belongs to that load
        // of the scene, so after a reload the manager has to be asked again.
        controller = AIContoller::manager.get();
        ASSERT_NE(controller, nullptr);
        if (max_vehicles >= 0) controller->maxVehicles = max_vehicles;
        frames(2);
        ASSERT_EQ(engine::press_control(world(), "button_back"), "");
    }
    engine::World& world() { return scene.world(); }
    void frames(int n) { scene.frames(n, kDelta); }
    std::vector<TrafficDriver*> cars() { return engine::traffic(world()).drivers(); }

    testing_support::GameScene scene;
    AIContoller* controller = nullptr;
};

// What is remembered of one car between samples. `last` is its place at the previous 5 s sample,
// not the previous frame, and a zero vector means it has not been set yet.
struct Track {
    glm::vec3 last{0.0f};
    float stuck = 0.0f;  // [Units: s] without moving and with nothing holding the car
    bool seen_red_stop = false;
    bool moved_after_red = false;
};

TEST_F(TrafficSceneTest, CarsDriveTheirLanesForTwoMinutes) {
    start();
    engine::Input& input = scene.input();
    const engine::Transform& player = world().find("car01")->transform();
    std::map<const TrafficDriver*, Track> tracks;
    // Cars already met, so that a new one is noticed in its first frame.
    std::set<const TrafficDriver*> ever;
    int red_stops_released = 0;
    int despawned = 0;
    int spawned_near = 0;
    const int samples = 120 * 30;
    for (int frame = 0; frame < samples; ++frame) {
        const float t = static_cast<float>(frame) * kDelta;
        // The player drives a little, and is towed across the city and back
        // (as the evacuation would): the city around it changes.
        input.set_axis("Vertical", t > 20.0f && t < 22.0f   ? 1.0f
                                   : t > 22.0f && t < 24.0f ? -1.0f
                                                            : 0.0f);
        // At 40 s the player is put on the street 120 m further along z, and at 80 s back where it
        // began. Both jumps leave cars far behind and empty streets around the player.
        if (frame == 40 * 30 || frame == 80 * 30) {
            engine::Transform& car = world().find("car01")->transform();
            car.set_position(frame == 40 * 30 ? glm::vec3(kCentreX + 90.0f, 0.3f, kCentreZ + 120.0f)
                                              : glm::vec3(kCentreX - 20.3f, 0.3f, kCentreZ));
            car.set_euler({0.0f, 90.0f, 0.0f});
        }
        frames(1);
        ASSERT_LE(controller->currentVehicles, controller->maxVehicles) << "at " << t;
        ASSERT_LE(controller->currentHumans, controller->maxHumans) << "at " << t;
        // The controller's counter must match the real list in every frame; a removal it failed to
        // count would show here.
        ASSERT_EQ(static_cast<int>(cars().size()), controller->currentVehicles) << "at " << t;

        const std::vector<TrafficDriver*> list = cars();
        const std::set<const TrafficDriver*> now(list.begin(), list.end());
        for (auto it = tracks.begin(); it != tracks.end();) {
            // A removed car's pointer is only compared here, never followed, since its object is
            // gone.
            if (!now.contains(it->first)) {
                ++despawned;
                ever.erase(it->first);  // a new car may come at the same address
                // erase() hands back the next entry; stepping on from the erased one would be
                // invalid.
                it = tracks.erase(it);
            } else {
                ++it;
            }
        }
        for (TrafficDriver* car : list) {
            // The insert comes first so that cars of the first two seconds are recorded too. With
            // the order swapped they would all look new at frame 61 and be held to the spawn
            // distances.
            if (ever.insert(car).second && frame > 60) {
                const float d = glm::distance(car->transform().position(), player.position());
                EXPECT_GE(d, 59.0f);
                EXPECT_LE(d, 131.0f);
                ++spawned_near;
            }
            Track& track = tracks[car];
            const bool first = track.last == glm::vec3(0.0f);
            if (first) track.last = car->transform().position();
            // A car held by a light may still be rolling up to it, so it counts as stopped only
            // once its target speed is almost 0.
            if (car->hold() == TrafficDriver::Hold::light && car->target_speed() < 0.1f) {
                track.seen_red_stop = true;
            }
            // The flag is never reset, so a car adds at most one to the count however many lights
            // it meets.
            if (track.seen_red_stop && car->hold() == TrafficDriver::Hold::none &&
                !track.moved_after_red) {
                track.moved_after_red = true;
                ++red_stops_released;
            }
        }
        // True at frames 149, 299 and so on, so the checks below mostly compare places 5 s apart.
        if (frame % 150 != 149) continue;  // every 5 s
        for (TrafficDriver* car : cars()) {
            const glm::vec3 p = car->transform().position();
            std::ostringstream where;
            where << car->game_object().name() << " at " << t << " s (" << p.x << ", " << p.y
                  << ", " << p.z << ") hold " << static_cast<int>(car->hold());
            EXPECT_TRUE(on_street(p)) << where.str();
            // Allows y from -0.25 to 0.45, which catches a car that sank into the road or was
            // thrown up.
            EXPECT_NEAR(p.y, 0.1f, 0.35f) << where.str();
            ASSERT_NE(car->lane(), nullptr) << where.str();
            const glm::vec3 forward = car->transform().forward();
            // The lane's direction where the car is along it. Both vectors are flattened to the
            // ground, and a dot product of 0.6 allows about 53 degrees between them.
            const glm::vec3 way = car->lane()->direction_at(car->along());
            // Through a junction the car cuts its turn a little.
            EXPECT_GT(glm::dot(glm::vec2(forward.x, forward.z), glm::vec2(way.x, way.z)), 0.6f)
                << where.str();
            Track& track = tracks[car];
            // Less than 1 m since the last sample with nothing holding the car adds 5 s; movement
            // or a hold clears the sum. Four such samples in a row give 20 and pass, the fifth
            // gives 25 and fails.
            if (glm::distance(p, track.last) < 1.0f && car->hold() == TrafficDriver::Hold::none) {
                track.stuck += 5.0f;
            } else {
                track.stuck = 0.0f;
            }
            EXPECT_LE(track.stuck, 20.0f) << where.str();
            track.last = p;
        }
    }
    // These three counts show that the events took place at all; without them, a run in which no
    // car ever stopped, left or came could pass.
    EXPECT_GT(red_stops_released, 0) << "cars stop at red lights and go on green";
    EXPECT_GT(despawned, 0) << "far unseen cars are removed";
    EXPECT_GT(spawned_near, 0) << "new cars come near the player";
}

TEST_F(TrafficSceneTest, ACarStopsBehindThePlayersCarStandingInItsLane) {
    start(0);  // no traffic but the car placed here
    engine::TrafficSystem& system = engine::traffic(world());
    // The eastbound lane of the spawn street, from x = -51 to -9.
    engine::TrafficLane* lane = nullptr;
    for (engine::GameObject* o : world().objects_in_hierarchy_order()) {
        if (o->path() == "Traffic/lanes/street_12_22")
            lane = o->get_component<engine::TrafficLane>();
    }
    ASSERT_NE(lane, nullptr);
    engine::GameObject& player = *world().find("car01");
    // The player's car stands 30 m into the lane and the van starts at 2 m, so it has 28 m between
    // the middles to notice and stop.
    player.transform().set_position(lane->point_at(30.0f) + glm::vec3(0, 0.1f, 0));
    // The lane runs along x and yaw 0 faces z, so the van meets the car's side.
    player.transform().set_euler({0, 0, 0});  // across the lane
    engine::GameObject* made =
        world().instantiate("traffic_van", lane->point_at(2.0f) + glm::vec3(0, 0.1f, 0),
                            glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)));
    ASSERT_NE(made, nullptr);
    TrafficDriver& van = *made->get_component<TrafficDriver>();
    van.place_on(*lane, 2.0f);
    frames(30 * 12);
    // The player's car is not among the drivers; the van is the only one.
    ASSERT_EQ(system.drivers().size(), 1u);
    EXPECT_EQ(van.hold(), TrafficDriver::Hold::obstacle);
    // From the van's nose, 2.3 m ahead of its middle, to the car's side, 0.9 m from its own. With
    // the car at x = -21 and the van at -27 the gap is -21.9 + 24.7 = 2.8 m.
    const float gap =
        player.transform().position().x - 0.9f - (van.transform().position().x + 2.3f);
    EXPECT_GT(gap, 1.0f) << "stopped short of the player's car";
    EXPECT_LT(gap, 7.0f);
    EXPECT_NEAR(player.transform().euler().y, 0.0f, 1.0f) << "never pushed it";
}

TEST_F(TrafficSceneTest, KeyRReloadsTheSceneWithANewControllerWhateverTheStatus) {
    scene.config.settings.status_overlay = true;
    start();
    frames(60);
    // Kept to compare addresses with the new controller; it must not be followed once the scene
    // has reloaded.
    AIContoller* old = controller;
    ASSERT_GT(old->currentVehicles, 0);
    // Switched off on the old controller only, so finding it on after the reload shows that the
    // value was set afresh and not carried over.
    old->showStatus = false;
    // Capturing starts after start(), so the first load of the scene is not in the count below.
    testing_support::LogCapture log;
    scene.input().press_key(engine::Key::R);
    frames(1);
    scene.input().release_key(engine::Key::R);
    // Were the press still fresh in the next frame, it could reload the scene again, and the log
    // must show exactly one load.
    scene.input().begin_frame();  // the press was this frame's only
    frames(1);
    EXPECT_EQ(log.count("Scene 2 loaded"), 1);
    ASSERT_NE(AIContoller::manager.get(), nullptr);
    EXPECT_NE(AIContoller::manager.get(), old);
    EXPECT_TRUE(AIContoller::manager->showStatus) << "as the scene and the settings have it";
    EXPECT_LE(AIContoller::manager->currentVehicles, 2) << "counting again from 0";
    EXPECT_EQ(static_cast<int>(cars().size()), AIContoller::manager->currentVehicles);
}

// 40 cars and 80 stand-in pedestrians (a template of this test's own, listed
// as the game lists its pedestrians) over a minute and a half.
TEST_F(TrafficSceneTest, CrowdedCityStaysSound) {
    testing_support::TempDir copy;
    const std::filesystem::path content = copy.path() / "content";
    testing_support::copy_content_with_walker(content);
    start(40, content);
    // The controller exists only after start(), so the people settings can be changed no earlier
    // than here.
    controller->maxHumans = 80;
    // Replaces the whole list, so people made from now on are walkers.
    controller->humansTemplates = {"walker"};
    std::map<const TrafficDriver*, std::pair<glm::vec3, float>> still;  // where, since when
    int most_cars = 0;
    int most_people = 0;
    for (int second = 0; second < 90; ++second) {
        // Towed across the city and back: the crowd is made again round it.
        if (second == 30 || second == 60) {
            engine::Transform& car = world().find("car01")->transform();
            car.set_position(second == 30 ? glm::vec3(kCentreX + 90.0f, 0.3f, kCentreZ + 120.0f)
                                          : glm::vec3(kCentreX - 20.3f, 0.3f, kCentreZ));
            car.set_euler({0.0f, 90.0f, 0.0f});
        }
        frames(30);
        ASSERT_LE(controller->currentVehicles, 40);
        ASSERT_LE(controller->currentHumans, 80);
        most_cars = std::max(most_cars, controller->currentVehicles);
        most_people = std::max(most_people, controller->currentHumans);
        const std::vector<TrafficDriver*> list = cars();
        std::map<const TrafficDriver*, std::pair<glm::vec3, float>> next;
        for (const TrafficDriver* car : list) {
            const glm::vec3 p = car->transform().position();
            std::ostringstream where;
            where << car->game_object().name() << " at " << second << " s (" << p.x << ", " << p.y
                  << ", " << p.z << ")";
            EXPECT_TRUE(on_street(p)) << where.str();
            // A tilt of up to about 37 degrees passes; a car on its side or roof does not.
            EXPECT_GT(car->transform().up().y, 0.8f) << where.str();
            for (const TrafficDriver* other : list) {
                // Comparing addresses checks each pair once and keeps a car from being measured
                // against itself.
                if (other < car) {
                    EXPECT_GT(glm::distance(p, other->transform().position()), 2.5f)
                        << where.str() << " inside " << other->game_object().name();
                }
            }
            auto found = still.find(car);
            // While a car stays within 1 m of the remembered place, that place and its time are
            // kept. Slow creeping therefore adds up and counts as movement in the end, which a
            // comparison with the previous second would miss. A car still since second 10 passes
            // at 69 and fails at 70.
            if (found != still.end() && glm::distance(found->second.first, p) < 1.0f) {
                next[car] = found->second;
                EXPECT_LT(static_cast<float>(second) - found->second.second, 60.0f)
                    << where.str() << " has not moved for a minute";
            } else {
                next[car] = {p, static_cast<float>(second)};
            }
        }
        // `next` was filled from the living cars only, so removed ones drop out here.
        still = std::move(next);
    }
    // The cap on cars must be reached and not merely respected, otherwise the crowd was never as
    // dense as the test means it to be.
    EXPECT_EQ(most_cars, 40);
    EXPECT_GT(most_people, 60);
}

TEST(TrafficSceneRepeat, TheSameSeedGivesTheSameTraffic) {
    // The scene is local to the lambda, so the first one is gone before the second starts. EXPECT
    // is used because ASSERT cannot return from a function that gives back a value.
    auto run = [] {
        testing_support::GameScene scene;
        scene.config.seed = 11;
        EXPECT_TRUE(scene.start({}, 1, kDelta));
        EXPECT_EQ(engine::press_control(scene.world(), "button_back"), "");
        scene.frames(15 * 30, kDelta);
        std::vector<glm::vec3> where;
        for (const TrafficDriver* car : engine::traffic(scene.world()).drivers()) {
            where.push_back(car->transform().position());
        }
        return where;
    };
    const std::vector<glm::vec3> first = run();
    // An empty list would equal another empty list, so the number of cars is checked first.
    EXPECT_EQ(first.size(), 8u);
    // Compares every coordinate exactly, and in the order of drivers(), so a small drift or a
    // changed order fails too.
    EXPECT_EQ(run(), first);
}

// Every template the controller lists is a despawnable traffic object of its
// kind; the pedestrian templates join this check when they are listed.
TEST_F(TrafficSceneTest, EveryListedTemplateCarriesItsDespawner) {
    start(0);
    controller->maxHumans = 0;
    ASSERT_GE(controller->vehiclesTemplates.size(), 3u) << "three body shapes at least";
    const engine::VehicleCamera* camera = controller->vehicleCamera.get();
    ASSERT_NE(camera, nullptr) << "the hub takes it from here";
    // A failed ASSERT in here leaves only the lambda, so the remaining templates are still
    // checked, and the trace names the one that failed.
    auto check = [&](const std::string& name, bool vehicle) {
        SCOPED_TRACE(name);
        engine::GameObject* root =
            world().instantiate(name, {0, 0.2f, -1000}, glm::quat(1, 0, 0, 0));
        ASSERT_NE(root, nullptr);
        const auto despawners = root->get_components_in_children<game::DestroyFarObject>();
        // Exactly one in the whole object: neither a missing despawner nor a second one passes.
        ASSERT_EQ(despawners.size(), 1u);
        const game::DestroyFarObject& d = *despawners.front();
        EXPECT_EQ(d.myRoot.get(), root);
        ASSERT_TRUE(d.myBody);
        // The body has to sit below the root, so that it belongs to the same object that myRoot
        // names.
        EXPECT_TRUE(d.myBody->game_object().transform().is_descendant_of(root->transform()));
        EXPECT_EQ(d.vehicle, vehicle);
        EXPECT_EQ(d.human, !vehicle);
        // The rest concerns cars only: their tag, driver, random colour and camera views.
        if (!vehicle) return;
        EXPECT_EQ(root->tag(), "Vehicle");
        EXPECT_NE(root->get_component<TrafficDriver>(), nullptr);
        EXPECT_NE(d.myBody->game_object().get_component<game::AIcar_randomcolor>(), nullptr);
        // The views are names in the camera's list and objects in each car template, so a view
        // renamed on one side only is caught here.
        for (const std::string& view : camera->switch_views) {
            const std::string path = root->path() + "/" + view;
            bool found = false;
            for (engine::GameObject* o : world().objects_in_hierarchy_order()) {
                found = found || o->path() == path;
            }
            EXPECT_TRUE(found) << "switch view " << view;
        }
    };
    for (const std::string& name : controller->vehiclesTemplates) check(name, true);
    for (const std::string& name : controller->humansTemplates) check(name, false);
}

}  // namespace
