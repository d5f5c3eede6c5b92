// Bodies moving under the physics world: falling, landing, turning,
// teleporting, kinematic following and mode switches.

#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <glm/gtc/constants.hpp>

#include "physics/physics_fixture.h"
#include "platform/physics/bullet_math.h"

namespace physics_testing {
namespace {

using engine::Rigidbody;

TEST_F(PhysicsTest, SphereFallsAndRestsOnStaticBox) {
    static_box("ground", {0, 0, 0}, {10, 1, 10});  // top at y = 0.5
    Rigidbody& sphere = ball("sphere", {1, 5, -2});

    steps(25);  // 0.5 s of free fall
    const float fallen = 5.0f - sphere.transform().position().y;
    EXPECT_NEAR(fallen, 0.5f * 9.81f * 0.25f, 0.1f);
    EXPECT_NEAR(sphere.velocity().y, -9.81f * 0.5f, 0.05f);

    steps(150);
    const glm::vec3 p = sphere.transform().position();
    EXPECT_NEAR(p.y, 1.0f, 0.02f);  // resting on the top face
    EXPECT_NEAR(p.x, 1.0f, 1e-3f);
    EXPECT_NEAR(p.z, -2.0f, 1e-3f);
    EXPECT_LT(glm::length(sphere.velocity()), 0.05f);
}

// The pose written back carries the rotation with the right component order
// and sense: spinning about +Y by a quarter turn takes forward (+Z) to +X.
TEST_F(PhysicsTest, SpinWritesRotationBack) {
    Rigidbody& body = ball("spinner", {0, 0, 0}, 0.5f, false);
    body.angular_drag = 0.0f;
    body.set_angular_velocity({0, glm::half_pi<float>(), 0});
    steps(50);  // one second
    const glm::vec3 forward = body.transform().forward();
    EXPECT_NEAR(forward.x, 1.0f, 1e-3f);
    EXPECT_NEAR(forward.z, 0.0f, 1e-3f);
    EXPECT_NEAR(body.transform().position().y, 0.0f, 1e-5f);
}

TEST_F(PhysicsTest, DragSlowsByItsRatePerSecond) {
    Rigidbody& body = ball("coasting", {0, 0, 0}, 0.5f, false);
    body.drag = 0.5f;
    body.set_velocity({10, 0, 0});
    steps(50);
    EXPECT_NEAR(body.velocity().x, 10.0f * std::exp(-0.5f), 0.05f);
}

struct TeleportCase {
    const char* name;
    bool with_parent;  // the body's object sits under a moved parent
};

class TeleportTest : public PhysicsTest, public ::testing::WithParamInterface<TeleportCase> {};

// Setting the transform moves the body there before the next step, and it
// keeps the velocity it had.
TEST_P(TeleportTest, KeepsVelocity) {
    engine::GameObject& holder = object("holder", {5, 0, -2});
    holder.transform().set_euler({0, 30, 0});
    engine::GameObject& car =
        object("car", {0, 1, 0}, GetParam().with_parent ? &holder.transform() : nullptr);
    box_collider(car, {2, 1, 4});
    Rigidbody& body = car.add_component<Rigidbody>();
    body.use_gravity = false;
    body.angular_drag = 0.0f;
    body.set_velocity({3, 0, 0});
    steps(10);
    ASSERT_NEAR(car.transform().position().x, 0.6f, 1e-3f);

    const glm::quat turned = engine::quat_from_euler({0, 90, 0});
    car.transform().set_position({-20, 4, 50});
    car.transform().set_rotation(turned);
    steps(1);
    const glm::vec3 p = car.transform().position();
    EXPECT_NEAR(p.x, -20.0f + 3.0f * 0.02f, 1e-3f);
    EXPECT_NEAR(p.y, 4.0f, 1e-3f);
    EXPECT_NEAR(p.z, 50.0f, 1e-3f);
    EXPECT_NEAR(std::abs(glm::dot(car.transform().rotation(), turned)), 1.0f, 1e-5f);
    EXPECT_NEAR(body.velocity().x, 3.0f, 1e-4f);
    const btVector3 origin = body.bullet_body()->getWorldTransform().getOrigin();
    EXPECT_NEAR(origin.z(), 50.0f, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(Poses, TeleportTest,
                         ::testing::Values(TeleportCase{"root", false},
                                           TeleportCase{"child", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsTest, KinematicFollowsTransformAndPushes) {
    static_box("ground", {0, -0.5f, 0}, {40, 1, 40});
    engine::GameObject& plow = object("plow", {-3, 1, 0});
    box_collider(plow, {1, 2, 4});
    Rigidbody& plow_body = plow.add_component<Rigidbody>();
    plow_body.is_kinematic = true;
    Rigidbody& crate = ball("crate", {0, 0.5f, 0});
    steps(20);
    ASSERT_NEAR(crate.transform().position().x, 0.0f, 1e-3f);

    // 5 m/s along +X, moved by code every frame.
    for (int i = 0; i < 100; ++i) {
        plow.transform().set_position({-3.0f + 0.1f * static_cast<float>(i + 1), 1, 0});
        steps(1);
    }
    const btVector3 origin = plow_body.bullet_body()->getWorldTransform().getOrigin();
    EXPECT_NEAR(origin.x(), 7.0f, 1e-4f);
    EXPECT_NEAR(origin.y(), 1.0f, 1e-4f);  // no gravity on a kinematic body
    EXPECT_NEAR(plow.transform().position().y, 1.0f, 1e-6f);
    EXPECT_NEAR(plow_body.velocity().x, 5.0f, 1e-2f);
    // The crate went ahead of the plow's front face (x = 7.5).
    EXPECT_GT(crate.transform().position().x, 7.5f);
}

TEST_F(PhysicsTest, SetKinematicSwitchesAtRunTime) {
    engine::GameObject& pole = object("pole", {0, 5, 0});
    engine::CapsuleCollider& shape = pole.add_component<engine::CapsuleCollider>();
    shape.radius = 0.1f;
    shape.height = 3.0f;
    Rigidbody& body = pole.add_component<Rigidbody>();
    body.is_kinematic = true;
    steps(30);
    EXPECT_FLOAT_EQ(pole.transform().position().y, 5.0f);

    body.set_kinematic(false);  // hit by a car: now it falls
    EXPECT_FALSE(body.is_kinematic);
    steps(30);
    EXPECT_LT(pole.transform().position().y, 4.0f);

    body.set_kinematic(true);
    const float held = pole.transform().position().y;
    steps(30);
    EXPECT_FLOAT_EQ(pole.transform().position().y, held);

    body.is_kinematic = false;  // the field alone takes effect at the next step
    steps(30);
    EXPECT_LT(pole.transform().position().y, held - 1.0f);
}

TEST_F(PhysicsTest, ImpulseAndForceUseTheMass) {
    Rigidbody& heavy = ball("heavy", {0, 0, 0}, 0.5f, false);
    heavy.mass = 4.0f;
    heavy.add_impulse({8, 0, 0});  // before it has joined: the field's mass counts
    EXPECT_NEAR(heavy.velocity().x, 2.0f, 1e-5f);
    steps(1);
    heavy.set_velocity({0, 0, 0});
    for (int i = 0; i < 50; ++i) {
        heavy.add_force({0, 0, 20});  // 5 m/s^2 for one second
        steps(1);
    }
    EXPECT_NEAR(heavy.velocity().z, 5.0f, 1e-3f);
}

}  // namespace
}  // namespace physics_testing
