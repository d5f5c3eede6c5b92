// Traffic drivers in small scenes with the game's own car template: lane
// following, turns, lights, gaps, crashes and the choice at a junction.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"
#include "platform/traffic/traffic_light.h"
#include "traffic/traffic_rig.h"

namespace {

using engine::TrafficDriver;
using traffic_testing::json;
using traffic_testing::kFrame;
using traffic_testing::TrafficRig;
using Hold = TrafficDriver::Hold;

// A quarter turn from `from` heading `d_in` to heading `d_out`, through the
// corner where the two lines cross, sampled as the city generator does.
std::vector<glm::vec2> turn(glm::vec2 from, glm::vec2 corner, glm::vec2 to) {
    std::vector<glm::vec2> points;
    // A quadratic Bezier curve in nine points, with both ends hit exactly so the neighbouring
    // lanes join up. For the right turn from (3, -9) by (3, -3) to (9, -3), k = 4 gives (4.5,
    // -4.5).
    for (int k = 0; k <= 8; ++k) {
        const float t = static_cast<float>(k) / 8.0f;
        const float u = 1.0f - t;
        points.push_back(u * u * from + 2.0f * u * t * corner + t * t * to);
    }
    return points;
}

class TrafficDriverTest : public TrafficRig {};

TEST_F(TrafficDriverTest, HoldsTheLaneAndItsSpeedLimit) {
    // 36 km/h is 10 m/s, which the speed checks below build on.
    build(json::array({lane("a", {{0, 0}, {0, 150}, {0, 300}}, 36)}));
    TrafficDriver& car = this->car("a", 5);
    float fastest = 0.0f;
    // Fifty frames make a second, so this is 15 s. Even at 11 m/s the car covers 165 m, so the 300
    // m lane does not run out.
    for (int i = 0; i < 15 * 50; ++i) {
        run(kFrame);
        fastest = std::max(fastest, speed(car));
        EXPECT_LT(std::abs(car.transform().position().x), 0.3f) << "step " << i;
    }
    EXPECT_NEAR(speed(car), 10.0f, 1.0f);
    // The peak over the whole run is checked too, since a car that overshot and settled back would
    // pass the check above.
    EXPECT_LT(fastest, 11.0f);
    EXPECT_GT(car.transform().forward().z, 0.99f);
}

// The city's turns: 12 m streets, lanes 3 m off the middle, stop lines 9 m
// from the junction's centre, turning at 12 (right) and 16 (left) km/h.
struct TurnCase {
    // Also the suffix of the test's name, so it must be unique and made of letters, digits or
    // underscores.
    const char* name;
    // `corner` shapes the curve and is not driven through; the exit lane runs from `exit_start`,
    // where the curve ends, to `exit_end`.
    glm::vec2 corner, exit_start, exit_end;
    float limit;
};

class Turns : public TrafficRig, public ::testing::WithParamInterface<TurnCase> {};

TEST_P(Turns, FollowsTheCurveAndSlowsForIt) {
    const TurnCase& c = GetParam();
    // The stop line is both the end of "in" and the first point of "turn", so the path has no gap.
    const glm::vec2 line(3, -9);
    build(json::array({
        lane("in", {{3, -60}, line}, 40, {{"next", {"turn"}}}),
        lane("turn", turn(line, c.corner, c.exit_start), c.limit,
             {{"next", {"out"}}, {"junction", true}}),
        lane("out", {c.exit_start, c.exit_end}, 40),
    }));
    TrafficDriver& car = this->car("in", 2);
    float off_most = 0.0f;
    float turn_fastest = 0.0f;
    bool reached_exit = false;
    // Gives up after 20 s; it ends early once the car is 15 m into the exit, which leaves time to
    // see it straighten out.
    for (int i = 0; i < 20 * 50 && !reached_exit; ++i) {
        run(kFrame);
        float off = 0.0f;
        // project() writes the distance from the lane into `off`. It is measured against the lane
        // the car is on at that moment, so the reference changes as it moves from lane to lane.
        car.lane()->project(car.transform().position(), &off);
        off_most = std::max(off_most, off);
        if (car.lane() == lane_at("turn")) turn_fastest = std::max(turn_fastest, speed(car));
        reached_exit = car.lane() == lane_at("out") && car.along() > 15.0f;
    }
    // This check gives the next ones their weight: a car that never got to the turn would leave
    // turn_fastest at 0 and pass.
    EXPECT_TRUE(reached_exit);
    EXPECT_LT(off_most, 1.2f) << "stays within its lane of a 12 m street";
    // For the right turn 12 / 3.6 + 1.5 is about 4.8 m/s, well under the 11.1 m/s of the lanes
    // around it, so the car must have braked.
    EXPECT_LT(turn_fastest, c.limit / 3.6f + 1.5f);
}

// The straight case puts its corner on the line between both ends, which makes the curve a
// straight line.
INSTANTIATE_TEST_SUITE_P(TrafficDriver, Turns,
                         ::testing::Values(TurnCase{"right", {3, -3}, {9, -3}, {60, -3}, 12},
                                           TurnCase{"left", {3, 3}, {-9, 3}, {-60, 3}, 16},
                                           TurnCase{"straight", {3, 0}, {3, 9}, {3, 60}, 30}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TrafficDriverTest, StopsAtRedBeforeTheLineAndGoesOnGreen) {
    // Two groups of 5 s green, 2 s yellow, 1 s clearance: the lane's group 0
    // is red for the first 8 s, green from 8 s to 13 s.
    build(json::array({
        {{"name", "light"},
         {"components",
          {{"TrafficLight",
            {{"groups", 2},
             {"green_time", 5},
             {"yellow_time", 2},
             {"clearance_time", 1},
             {"offset", 8}}}}}},
        lane("in", {{0, 0}, {0, 50}}, 40, {{"next", {"out"}}, {"light", "light"}}),
        lane("out", {{0, 50}, {0, 200}}, 40),
    }));
    TrafficDriver& car = this->car("in", 2);
    // Stops just short of the change at 8 s. The lane is checked after each frame, so a car that
    // crossed on red fails at once, with the time.
    while (world().time().time < 7.9) {
        run(kFrame);
        ASSERT_EQ(car.lane(), lane_at("in")) << "at " << world().time().time;
    }
    EXPECT_LT(std::abs(speed(car)), 0.3f);
    EXPECT_EQ(car.hold(), Hold::light);
    // along() is measured at the car's middle and the lane is 50 m long, so this is the distance
    // from the middle to the line.
    const float short_of_line = 50.0f - car.along();
    // Its middle a few metres short, its nose (2.2 m ahead) clear of the line.
    EXPECT_GT(short_of_line, 2.5f);
    // With the nose 2.2 m ahead, the two bounds put it between 0.3 m and 2.3 m before the line.
    EXPECT_LT(short_of_line, 4.5f);
    // This ends near 12.9 s, still inside the green that lasts until 13 s.
    run(5.0f);
    EXPECT_EQ(car.lane(), lane_at("out"));
    EXPECT_GT(speed(car), 3.0f);
}

TEST_F(TrafficDriverTest, KeepsItsGapToABodyAheadAndGoesOnWhenItLeaves) {
    build(json::array({
        lane("a", {{0, 0}, {0, 300}}, 40),
        {{"name", "crate"},
         {"position", {0, 0.75, 60}},
         {"components",
          {{"Rigidbody", {{"mass", 400}}}, {"BoxCollider", {{"size", {2, 1.5, 2}}}}}}},
    }));
    TrafficDriver& car = this->car("a", 2);
    engine::GameObject* crate = world().find("crate");
    // A copy, because it is still needed after the crate is destroyed.
    const glm::vec3 crate_at = crate->transform().position();
    run(15.0f);
    EXPECT_LT(std::abs(speed(car)), 0.3f);
    EXPECT_EQ(car.hold(), Hold::obstacle);
    // From the crate's near face (1 m before its centre) to the car's nose (2.1 m past its
    // middle). A car at z = 54 gives 59 - 56.1 = 2.9 m.
    const float gap = crate_at.z - 1.0f - (car.transform().position().z + 2.1f);
    EXPECT_GT(gap, 1.5f);
    EXPECT_LT(gap, 6.0f);
    // The crate has a free body, so even a light push would show as movement.
    EXPECT_LT(glm::distance(crate->transform().position(), crate_at), 0.05f) << "never touched";
    world().destroy(*crate);
    run(4.0f);
    EXPECT_GT(speed(car), 3.0f);
    // Passing the crate's old centre shows the car took the freed way and did not just twitch
    // forward.
    EXPECT_GT(car.transform().position().z, crate_at.z);
}

TEST_F(TrafficDriverTest, BodilessCollidersStopItOnlyOnItsObstacleLayers) {
    // A standing figure without a body, on layer 12, across each of two lanes;
    // only the second car counts that layer as being in the way.
    auto figure = [](const char* name, float x) {
        // The centre at 0.9 m is half the 1.8 m height, so the figure stands on the ground.
        return json{{"name", name},
                    {"layer", 12},
                    {"position", {x, 0.9, 60}},
                    {"components", {{"CapsuleCollider", {{"radius", 0.3}, {"height", 1.8}}}}}};
    };
    build(json::array({lane("a", {{0, 0}, {0, 300}}, 40), lane("b", {{20, 0}, {20, 300}}, 40),
                       figure("ghost", 0), figure("walker", 20)}));
    TrafficDriver& blind = car("a", 2);
    TrafficDriver& careful = car("b", 2);
    // obstacle_layers is a bit mask, so layer 12 is bit 12. It is set before the first frame, so
    // the car has it from the start.
    careful.obstacle_layers = 1 << 12;
    bool blind_held = false;
    for (int i = 0; i < 15 * 50; ++i) {
        run(kFrame);
        // Latched over the whole run, since a short hold would be missed by looking only at the
        // end.
        blind_held = blind_held || blind.hold() == Hold::obstacle;
    }
    EXPECT_FALSE(blind_held);
    // This asks only that the nose comes within a metre of the figure's centre: the collider is
    // solid and may still stop the car.
    EXPECT_GT(blind.transform().position().z + 2.1f, 59.0f) << "drove up to it";
    EXPECT_LT(careful.transform().position().z, 60.0f - 2.5f);
    EXPECT_EQ(careful.hold(), Hold::obstacle);
}

TEST_F(TrafficDriverTest, AfterACrashStopsThenFindsItsLaneAndCarriesOn) {
    build(json::array({lane("a", {{0, 0}, {0, 400}}, 40)}));
    TrafficDriver& car = this->car("a", 2);
    run(6.0f);
    ASSERT_GT(speed(car), 8.0f);
    // A heavy block rams it from the side.
    const glm::vec3 at = car.transform().position();
    engine::GameObject& ram = world().create_object("ram");
    // Four metres to the left, three ahead and just clear of the ground: 0.8 m up with a half size
    // of 0.75 m.
    ram.transform().set_position(at + glm::vec3(-4.0f, 0.8f, 3.0f));
    ram.add_component<engine::BoxCollider>().size = glm::vec3(1.5f);
    auto& body = ram.add_component<engine::Rigidbody>();
    body.mass = 2500.0f;
    run(kFrame);
    // At 14 m/s the block needs about 0.29 s for the 4 m across. The car, at 8 to 11 m/s, moves
    // some 2.3 to 3.2 m meanwhile, which is why the block starts 3 m ahead.
    body.set_velocity(glm::vec3(14.0f, 0.0f, 0.0f));
    bool crashed = false;
    // Waits up to 2 s for the hit and stops at the first frame that reports it, so the times below
    // count from the crash.
    for (int i = 0; i < 100 && !crashed; ++i) {
        run(kFrame);
        crashed = car.hold() == Hold::crash;
    }
    ASSERT_TRUE(crashed);
    // The block goes so that what follows tests the recovery and not the way around an obstacle.
    world().destroy(ram);
    run(2.0f);
    // Two seconds on, the car must still be standing in its crash hold; it may drive again only
    // later.
    EXPECT_EQ(car.hold(), Hold::crash);
    EXPECT_LT(std::abs(speed(car)), 1.0f);
    run(8.0f);
    EXPECT_NE(car.hold(), Hold::crash);
    EXPECT_EQ(car.lane(), lane_at("a"));
    EXPECT_GT(speed(car), 5.0f);
    EXPECT_GT(car.transform().forward().z, 0.9f);
}

TEST_F(TrafficDriverTest, PicksEveryWayOutOfAJunctionAtRandom) {
    build(json::array({
        lane("in", {{0, 0}, {0, 40}}, 40, {{"next", {"left", "straight", "right"}}}),
        lane("left", {{0, 40}, {-20, 60}}, 16),
        lane("straight", {{0, 40}, {0, 60}}, 30),
        lane("right", {{0, 40}, {20, 60}}, 12),
    }));
    TrafficDriver& car = this->car("in", 2);
    std::set<const engine::TrafficLane*> picked;
    for (int i = 0; i < 60; ++i) {
        // Each placing draws the next lane anew, and no frame runs, so the car stays at the start
        // of "in". If the three ways are equally likely, the chance that 60 draws miss one is
        // below one in a billion.
        car.place_on(*lane_at("in"), 2);
        picked.insert(car.next_lane());
    }
    // Comparing the whole set also rules out a null or foreign lane among the draws.
    EXPECT_EQ(picked, (std::set<const engine::TrafficLane*>{lane_at("left"), lane_at("straight"),
                                                            lane_at("right")}));
}

TEST_F(TrafficDriverTest, WaitsAtTheLineWhileTheJunctionsExitIsBlocked) {
    build(json::array({
        lane("in", {{0, 0}, {0, 40}}, 40, {{"next", {"through"}}}),
        lane("through", {{0, 40}, {0, 58}}, 30, {{"next", {"out"}}, {"junction", true}}),
        lane("out", {{0, 58}, {0, 300}}, 40),
        lane("parking", {{30, 0}, {30, 10}}, 40),
    }));
    TrafficDriver& car = this->car("in", 2);
    // A car standing just into the exit, its driver off.
    TrafficDriver& blocker = this->car("out", 3);
    // With its driver off the car stays put, its middle only 3 m past the junction, so there is no
    // room behind it for another.
    blocker.set_enabled(false);
    run(12.0f);
    // The car must wait on "in" and not inside the junction lane, where it would block the
    // crossing.
    EXPECT_EQ(car.lane(), lane_at("in"));
    EXPECT_EQ(car.hold(), Hold::junction_full);
    EXPECT_LT(std::abs(speed(car)), 0.3f);
    // Letting the blocker drive off frees the exit; the waiting car must notice without being
    // placed again.
    blocker.set_enabled(true);
    run(8.0f);
    EXPECT_EQ(car.lane(), lane_at("out"));
}

TEST_F(TrafficDriverTest, TakesAnotherWayOutWhenItsChosenExitIsBlocked) {
    build(json::array({
        lane("in", {{0, 0}, {0, 40}}, 40, {{"next", {"to_left", "to_right"}}}),
        lane("to_left", {{0, 40}, {-9, 49}}, 16, {{"next", {"left"}}, {"junction", true}}),
        lane("to_right", {{0, 40}, {9, 49}}, 12, {{"next", {"right"}}, {"junction", true}}),
        lane("left", {{-9, 49}, {-200, 49}}, 40),
        lane("right", {{9, 49}, {200, 49}}, 40),
    }));
    TrafficDriver& blocker = car("left", 3);  // standing in one exit, its driver off
    blocker.set_enabled(false);
    // A single run could draw the free exit by luck; with even odds, three runs draw the blocked
    // one at least once in 7 of 8 cases.
    for (int attempt = 0; attempt < 3; ++attempt) {  // whichever way it drew first
        TrafficDriver& car = this->car("in", 2);
        run(10.0f);
        // Ten seconds at 40 km/h is at most about 111 m, so the car is still on the 191 m exit
        // lane when it is looked at.
        EXPECT_EQ(car.lane(), lane_at("right"));
        world().destroy(car.game_object());
        // One frame lets the removal take effect before the next car is placed at the same spot.
        run(kFrame);
    }
}

// Uses a bare TestWorld without ground or car templates, since a light needs neither.
TEST(TrafficLight, GivesEachGroupItsGreenInTurnAndLightsItsLamps) {
    testing_support::TestWorld w;
    w.build(R"({"objects": [
        {"name": "light", "components": {"TrafficLight": {
            "groups": 3, "green_time": 4, "yellow_time": 1, "clearance_time": 1,
            "red_lamps": ["r0", "r1", "r2"], "yellow_lamps": ["y0", "y1", "y2"],
            "green_lamps": ["g0", "g1", "g2"], "lamp_groups": [0, 1, 2]}}},
        {"name": "r0", "components": {"MeshFilter": {"shape": "sphere"}, "MeshRenderer": {"materials": ["traffic_lamp"]}}},
        {"name": "y0", "components": {"MeshFilter": {"shape": "sphere"}, "MeshRenderer": {"materials": ["traffic_lamp"]}}},
        {"name": "g0", "components": {"MeshFilter": {"shape": "sphere"}, "MeshRenderer": {"materials": ["traffic_lamp"]}}},
        {"name": "r1", "components": {"MeshFilter": {"shape": "sphere"}, "MeshRenderer": {"materials": ["traffic_lamp"]}}},
        {"name": "y1", "components": {"MeshFilter": {"shape": "sphere"}, "MeshRenderer": {"materials": ["traffic_lamp"]}}},
        {"name": "g1", "components": {"MeshFilter": {"shape": "sphere"}, "MeshRenderer": {"materials": ["traffic_lamp"]}}},
        {"name": "r2", "components": {"MeshFilter": {"shape": "sphere"}, "MeshRenderer": {"materials": ["traffic_lamp"]}}},
        {"name": "y2", "components": {"MeshFilter": {"shape": "sphere"}, "MeshRenderer": {"materials": ["traffic_lamp"]}}},
        {"name": "g2", "components": {"MeshFilter": {"shape": "sphere"}, "MeshRenderer": {"materials": ["traffic_lamp"]}}}
    ]})");
    using Signal = engine::TrafficLight::Signal;
    const auto* light = w.world().find("light")->get_component<engine::TrafficLight>();
    // Returns a copy of the lamp's present colour, so it must be called again after the time has
    // moved on.
    auto lamp = [&](const char* name) {
        return w.world()
            .find(name)
            ->get_component<engine::MeshRenderer>()
            ->material_instance()
            ->color;
    };
    struct At {
        double time;
        Signal g0, g1, g2;
    };
    // One 18 s cycle: each group 4 s green, 1 s yellow, then 1 s all red.
    const At table[] = {
        {0.5, Signal::green, Signal::red, Signal::red},
        {4.5, Signal::yellow, Signal::red, Signal::red},
        {5.5, Signal::red, Signal::red, Signal::red},
        {6.5, Signal::red, Signal::green, Signal::red},
        {10.5, Signal::red, Signal::yellow, Signal::red},
        {12.5, Signal::red, Signal::red, Signal::green},
        {17.5, Signal::red, Signal::red, Signal::red},
        {18.5, Signal::green, Signal::red, Signal::red},
    };
    for (const At& at : table) {
        // run_for() takes a duration, so the time already passed is subtracted; the rows must
        // therefore be in rising order. They lie half a second from a change, so a 0.05 s frame
        // cannot blur the result.
        w.run_for(at.time - w.world().time().time, 0.05f);
        SCOPED_TRACE(at.time);
        EXPECT_EQ(light->signal(0), at.g0);
        EXPECT_EQ(light->signal(1), at.g1);
        EXPECT_EQ(light->signal(2), at.g2);
        // Compares two truths, so a lamp must be bright in its own phase and dark in the others.
        // One lamp is sampled per group, each of another colour.
        EXPECT_EQ(lamp("g0").g > 0.5f, at.g0 == Signal::green);
        EXPECT_EQ(lamp("y1").r > 0.5f, at.g1 == Signal::yellow);
        EXPECT_EQ(lamp("r2").r > 0.5f, at.g2 == Signal::red);
    }
}

}  // namespace
