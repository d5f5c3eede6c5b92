#include <BulletDynamics/Vehicle/btRaycastVehicle.h>
#include <btBulletDynamicsCommon.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <ostream>
#include <string>
#include <vector>

#include "platform/core/transform.h"
#include "support/test_world.h"
#include "vehicle/car_rig.h"

namespace {

using engine::GameObject;
using testing_support::LogCapture;
using vehicle_testing::car_scene;
using vehicle_testing::CarRig;
using vehicle_testing::json;

const char* const kCorners[] = {"fl", "fr", "rl", "rr"};

// Where a wheel model was placed in the scene, in the car's frame.
glm::vec3 authored(int set, const std::string& corner) {
    const float track = set == 0 ? 0.85f : 0.95f;
    const float x = corner[1] == 'l' ? -track : track;
    const float z = corner == "extra" ? -2.0f : (corner[0] == 'f' ? 1.3f : -1.3f);
    return {x, vehicle_testing::kWheelRadius, z};
}

// A model's pose relative to the car.
glm::vec3 in_car(const CarRig& rig, GameObject& car, GameObject& model) {
    (void)rig;
    const glm::quat to_car = glm::inverse(car.transform().rotation());
    return to_car * (model.transform().position() - car.transform().position());
}

// The model's turn relative to the car, with its scene rotation (on its
// side, euler 0,0,90) taken out: steer about Y times roll about X.
glm::quat turn_of(GameObject& car, GameObject& model) {
    const glm::quat rest = engine::quat_from_euler({0, 0, 90});
    return glm::inverse(car.transform().rotation()) * model.transform().rotation() *
           glm::inverse(rest);
}

// [Units: rad] the roll of an unsteered wheel model: how far its front point
// has turned down and back.
float roll_of(GameObject& car, GameObject& model) {
    const glm::vec3 front = turn_of(car, model) * glm::vec3(0, 0, 1);
    return std::atan2(-front.y, front.z);
}

float wrapped(float radians) {
    while (radians > 3.14159265f) radians -= 6.2831853f;
    while (radians < -3.14159265f) radians += 6.2831853f;
    return radians;
}

// ---- Where the wheels are ----------------------------------------------------------

struct SurfaceCase {
    const char* name;
    json surface;                // added to the scene over the flat ground
    float top;                   // [Units: m] height the wheels stand on
    json body = json::object();  // the car's BoxCollider fields
};

std::ostream& operator<<(std::ostream& out, const SurfaceCase& c) { return out << c.name; }

class RestingCar : public testing::TestWithParam<SurfaceCase> {};

// Standing still, the car rides steadily at its modelled height: its origin on
// the surface, each wheel model where the scene put it and touching the
// surface. Big boxes (the ground) and long thin ones (a road slab) alike.
TEST_P(RestingCar, RidesAtItsModelledHeight) {
    const SurfaceCase c = GetParam();
    CarRig rig(car_scene(json::object(), json::object(), c.surface, c.body));
    rig.car().transform().set_position({0, c.top + 0.02f, 0});
    rig.settle();
    float low = rig.position().y;
    float high = low;
    rig.run_for(1.0f, [&] {
        low = std::min(low, rig.position().y);
        high = std::max(high, rig.position().y);
    });
    EXPECT_LT(high - low, 0.002f) << "judders at rest";
    EXPECT_NEAR(rig.position().y, c.top, 0.01f);
    EXPECT_LT(rig.tilt(), 0.5f);
    for (const char* corner : kCorners) {
        GameObject& model = rig.object(std::string("car/wheels0/") + corner);
        const glm::vec3 at = in_car(rig, rig.car(), model);
        const glm::vec3 want = authored(0, corner);
        EXPECT_NEAR(at.x, want.x, 0.01f) << corner;
        EXPECT_NEAR(at.y, want.y, 0.01f) << corner;
        EXPECT_NEAR(at.z, want.z, 0.01f) << corner;
        EXPECT_NEAR(model.transform().position().y, c.top + vehicle_testing::kWheelRadius, 0.01f)
            << corner;
    }
}

INSTANTIATE_TEST_SUITE_P(
    VehicleWheels, RestingCar,
    testing::Values(
        SurfaceCase{"ground", json::array(), 0.0f},
        // A 300 m road slab 10 cm thick, far from the origin as the city's are.
        SurfaceCase{"road",
                    json::array({{{"name", "road"},
                                  {"position", {0, 0.05, 0}},
                                  {"components", {{"BoxCollider", {{"size", {12, 0.1, 300}}}}}}}}),
                    0.1f},
        SurfaceCase{"sphere",
                    json::array({{{"name", "hill"},
                                  {"position", {0, -99.8, 0}},
                                  {"components", {{"SphereCollider", {{"radius", 100}}}}}}}),
                    0.2f},
        // A flat floor pan below the wheel mounts: the rays start above the
        // car's own collider and must pass through it.
        SurfaceCase{"low_body",
                    json::array(),
                    0.0f,
                    {{"center", {0, 0.45, 0}}, {"size", {1.8, 0.15, 4.2}}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(VehicleWheels, FrontModelsSteerWithTheWheelsAndRearOnesDoNot) {
    CarRig rig;
    rig.settle();
    rig.drive(0, 1);
    rig.run_for(0.5f);
    const float angle = rig.controller().steer_angle();
    ASSERT_GT(angle, 20.0f);
    for (const char* corner : kCorners) {
        GameObject& model = rig.object(std::string("car/wheels0/") + corner);
        // Steering turns the axle about Y; rolling about X leaves it be.
        const glm::vec3 axle = turn_of(rig.car(), model) * glm::vec3(1, 0, 0);
        const float yaw = glm::degrees(std::atan2(-axle.z, axle.x));
        if (corner[0] == 'f') {
            EXPECT_NEAR(yaw, angle, 0.5f) << corner;
        } else {
            EXPECT_NEAR(yaw, 0.0f, 0.5f) << corner;
        }
    }
}

struct RollCase {
    const char* name;
    float start_kmh;  // along the heading
    float pedal;
    bool handbrake;
    bool rear_turns;  // whether the rear models keep rolling
};

std::ostream& operator<<(std::ostream& out, const RollCase& c) { return out << c.name; }

class WheelRoll : public testing::TestWithParam<RollCase> {};

// A rolling wheel turns by the distance covered over its radius, forwards
// when the car goes forwards; the handbrake stops the rear ones.
TEST_P(WheelRoll, MatchesTheGroundCovered) {
    const RollCase c = GetParam();
    CarRig rig;
    rig.settle();
    rig.launch(c.start_kmh);
    rig.drive(c.pedal, 0, c.handbrake);
    rig.steps(5);
    GameObject& front = rig.object("car/wheels0/fl");
    GameObject& rear = rig.object("car/wheels0/rr");
    GameObject& extra = rig.object("car/wheels0/extra");
    const glm::vec3 from = rig.position();
    float front_roll = 0.0f;
    float rear_roll = 0.0f;
    float extra_roll = 0.0f;
    float last_front = roll_of(rig.car(), front);
    float last_rear = roll_of(rig.car(), rear);
    float last_extra = roll_of(rig.car(), extra);
    rig.run_for(0.3f, [&] {
        front_roll += wrapped(roll_of(rig.car(), front) - last_front);
        rear_roll += wrapped(roll_of(rig.car(), rear) - last_rear);
        extra_roll += wrapped(roll_of(rig.car(), extra) - last_extra);
        last_front = roll_of(rig.car(), front);
        last_rear = roll_of(rig.car(), rear);
        last_extra = roll_of(rig.car(), extra);
    });
    const float along = glm::dot(rig.position() - from, rig.car().transform().forward());
    const float expected = along / vehicle_testing::kWheelRadius;
    ASSERT_GT(std::abs(expected), 3.0f) << "the car hardly moved";
    EXPECT_NEAR(front_roll, expected, std::abs(expected) * 0.1f);
    if (c.rear_turns) {
        EXPECT_NEAR(rear_roll, expected, std::abs(expected) * 0.1f);
        EXPECT_NEAR(extra_roll, rear_roll, 1e-3f);
    } else {
        EXPECT_NEAR(rear_roll, 0.0f, 1e-4f);
        EXPECT_NEAR(extra_roll, 0.0f, 1e-4f);
    }
}

INSTANTIATE_TEST_SUITE_P(VehicleWheels, WheelRoll,
                         testing::Values(RollCase{"forward", 30, 1, false, true},
                                         RollCase{"backward", -15, -1, false, true},
                                         RollCase{"handbrake", 40, 0, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(VehicleWheels, ModelsComeAlongWhenTheGameMovesTheCar) {
    // The restart and the evacuation put the car somewhere else by its transform.
    CarRig rig;
    rig.settle();
    rig.car().transform().set_position({40, 0.5f, -30});
    rig.car().transform().set_euler({0, 90, 0});
    rig.run_for(1.5f);
    EXPECT_NEAR(rig.position().x, 40.0f, 0.2f);
    EXPECT_NEAR(rig.position().z, -30.0f, 0.2f);
    EXPECT_NEAR(rig.position().y, 0.0f, 0.03f);
    for (const char* corner : kCorners) {
        GameObject& model = rig.object(std::string("car/wheels0/") + corner);
        const glm::vec3 at = in_car(rig, rig.car(), model);
        EXPECT_NEAR(glm::length(at - authored(0, corner)), 0.0f, 0.03f) << corner;
    }
}

// ---- Wheel sets --------------------------------------------------------------------

TEST(VehicleWheels, UseWheelSetSwapsTheModelsAndMovesTheWheels) {
    CarRig rig;
    rig.settle();
    engine::VehicleController& car = rig.controller();
    car.use_wheel_set(1);
    EXPECT_EQ(car.front_left.get(), &rig.object("car/wheels1/fl"));
    EXPECT_EQ(car.front_right.get(), &rig.object("car/wheels1/fr"));
    EXPECT_EQ(car.rear_left.get(), &rig.object("car/wheels1/rl"));
    EXPECT_EQ(car.rear_right.get(), &rig.object("car/wheels1/rr"));
    ASSERT_EQ(car.extra_rear_wheels.size(), 1u);
    EXPECT_EQ(car.extra_rear_wheels[0].get(), &rig.object("car/wheels1/extra"));

    // The old models stay where they were; the new ones carry the car.
    GameObject& old_front = rig.object("car/wheels0/fl");
    const glm::quat old_pose = old_front.transform().local_rotation();
    rig.drive(1, 1);
    rig.run_for(1.0f);
    EXPECT_EQ(old_front.transform().local_rotation(), old_pose);
    rig.drive(0, 0);
    rig.launch(0);
    rig.run_for(2.0f);
    for (const char* corner : kCorners) {
        GameObject& model = rig.object(std::string("car/wheels1/") + corner);
        const glm::vec3 at = in_car(rig, rig.car(), model);
        EXPECT_NEAR(at.x, authored(1, corner).x, 0.01f) << corner;
        EXPECT_NEAR(at.z, authored(1, corner).z, 0.01f) << corner;
    }
    btRaycastVehicle* vehicle = car.bullet_vehicle();
    ASSERT_NE(vehicle, nullptr);
    // The ray of the wider set starts over its own model.
    EXPECT_NEAR(std::abs(vehicle->getWheelInfo(0).m_chassisConnectionPointCS.x()), 0.95f, 1e-4f);
}

TEST(VehicleWheels, SlotsSetDirectlyByGameCodeAreFollowed) {
    CarRig rig;
    rig.settle();
    engine::VehicleController& car = rig.controller();
    car.front_left = car.set1_front_left;
    rig.steps(2);
    btRaycastVehicle* vehicle = car.bullet_vehicle();
    ASSERT_NE(vehicle, nullptr);
    EXPECT_NEAR(vehicle->getWheelInfo(0).m_chassisConnectionPointCS.x(), -0.95f, 1e-4f);
    EXPECT_NEAR(vehicle->getWheelInfo(1).m_chassisConnectionPointCS.x(), 0.85f, 1e-4f);
}

TEST(VehicleWheels, UnknownWheelSetIsLoggedAndIgnored) {
    CarRig rig;
    rig.settle();
    engine::VehicleController& car = rig.controller();
    for (int n : {-1, 3}) {
        LogCapture log;
        car.use_wheel_set(n);
        EXPECT_EQ(log.lines().size(), 1u);
        EXPECT_TRUE(log.contains("no wheel set " + std::to_string(n))) << n;
        EXPECT_EQ(car.front_left.get(), &rig.object("car/wheels0/fl"));
    }
}

// ---- On-screen controls ------------------------------------------------------------

TEST(VehicleWheels, OnScreenControlsShowExactlyWhileAsked) {
    CarRig rig(car_scene({{"use_on_screen_controls", true}}));
    GameObject& controls = *rig.world().find("controls");
    rig.steps(1);
    EXPECT_TRUE(controls.active_self());
    for (bool wanted : {false, true, false}) {
        rig.controller().use_on_screen_controls = wanted;
        rig.steps(1);
        EXPECT_EQ(controls.active_self(), wanted);
    }
}

// ---- Life in the physics world -----------------------------------------------------

TEST(VehicleWheels, RemovingTheControllerDropsTheCarOntoItsBody) {
    CarRig rig;
    rig.settle();
    ASSERT_TRUE(rig.controller().mounted());
    const float riding = rig.position().y;
    rig.world().destroy(rig.controller());
    rig.run_for(1.0f);
    // Without wheels the box collider (bottom 0.3 m above the origin) rests on the ground.
    EXPECT_NEAR(rig.position().y, riding - 0.3f, 0.03f);
}

TEST(VehicleWheels, DisabledControllerKeepsTheCarOnItsWheelsAndBrakes) {
    CarRig rig;
    rig.settle();
    const float riding = rig.position().y;
    rig.launch(40);
    rig.controller().set_enabled(false);
    rig.drive(1, 1);
    rig.run_for(1.0f);
    EXPECT_NEAR(rig.position().y, riding, 0.03f);
    EXPECT_LT(rig.forward_kmh(), 38.0f);
    EXPECT_GT(rig.forward_kmh(), 20.0f) << "stopped hard, not gently";
    EXPECT_NEAR(rig.heading(), 0.0f, 1.0f);
}

struct GoneCase {
    const char* name;
    bool destroy_body;  // else the body is made kinematic
};

std::ostream& operator<<(std::ostream& out, const GoneCase& c) { return out << c.name; }

class BodyChanges : public testing::TestWithParam<GoneCase> {};

// The car's own physics going away under it or turning kinematic leaves the
// controller harmless; the world runs on and winds down cleanly.
TEST_P(BodyChanges, LeaveTheControllerHarmless) {
    const GoneCase c = GetParam();
    CarRig rig;
    rig.settle();
    rig.drive(1, 1);
    rig.run_for(0.5f);
    if (c.destroy_body) {
        rig.world().destroy(rig.body());
    } else {
        rig.body().set_kinematic(true);
    }
    rig.run_for(1.0f);
    if (c.destroy_body) {
        EXPECT_FALSE(rig.controller().mounted());
    } else {
        EXPECT_EQ(rig.controller().forward_speed(), 0.0f);
    }
    rig.world().destroy(rig.car());
    rig.steps(2);
}

INSTANTIATE_TEST_SUITE_P(VehicleWheels, BodyChanges,
                         testing::Values(GoneCase{"destroyed", true}, GoneCase{"kinematic", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(VehicleWheels, NoRigidbodyIsSaidOnceAndNothingDrives) {
    LogCapture log;
    json scene = car_scene();
    scene["objects"][3]["components"].erase("Rigidbody");
    CarRig rig(scene);
    rig.drive(1, 1);
    rig.run_for(0.5f);
    EXPECT_FALSE(rig.controller().mounted());
    EXPECT_EQ(log.count("VehicleController car: no Rigidbody on its object; the car cannot drive"),
              1);
}

struct BadFieldCase {
    const char* field;
    float value;
};

std::ostream& operator<<(std::ostream& out, const BadFieldCase& c) {
    return out << c.field << " " << c.value;
}

class BadField : public testing::TestWithParam<BadFieldCase> {};

TEST_P(BadField, IsSaidOnceAndTheCarStillDrives) {
    const BadFieldCase c = GetParam();
    LogCapture log;
    CarRig rig(car_scene({{c.field, c.value}}));
    rig.settle();
    rig.drive(1, 0);
    rig.run_for(2.0f);
    int lines = 0;
    for (const std::string& line : log.lines()) {
        if (line.find(c.field) != std::string::npos) ++lines;
    }
    EXPECT_EQ(lines, 1);
    EXPECT_TRUE(log.contains("VehicleController car: " + std::string(c.field)));
    EXPECT_GT(rig.position().z, 3.0f);
    EXPECT_LT(rig.tilt(), 5.0f);
}

INSTANTIATE_TEST_SUITE_P(
    VehicleWheels, BadField,
    testing::Values(BadFieldCase{"wheel_radius", 0}, BadFieldCase{"suspension_rest_length", -0.2f},
                    BadFieldCase{"suspension_stiffness", 0}, BadFieldCase{"max_speed", -5},
                    BadFieldCase{"roll_influence", 3}, BadFieldCase{"friction_slip", -1}));

TEST(VehicleWheels, MissingWheelModelsAreSaidAndDefaultCornersUsed) {
    LogCapture log;
    CarRig rig(car_scene({{"front_left", nullptr}, {"rear_right", nullptr}}));
    rig.settle();
    EXPECT_EQ(log.count("VehicleController car: no usable wheel model in front_left, rear_right; "
                        "those wheels sit at a mid-size car's corners"),
              1);
    EXPECT_LT(rig.tilt(), 1.0f);
    rig.drive(1, 0);
    rig.run_for(2.0f);
    EXPECT_GT(rig.position().z, 3.0f);
}

}  // namespace
