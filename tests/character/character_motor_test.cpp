/*
 * Checks how CharacterMotor turns a walker, drives its animator and sets the model on the ground.
 * The fixture builds a walker over a low box and steps the world twice, because the ground can be
 * found only once the box is in physics; the tests then call move directly and read the results at
 * once.
 */
#include "platform/character/character_motor.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/animation/animator.h"
#include "support/test_world.h"

namespace {

using engine::CharacterMotor;

// A power of two, so 64 frames are exactly one second, and one step at 180 degrees a second is
// 2.8125 degrees.
constexpr float kDt = 1.0f / 64.0f;

float yaw_of(const engine::Transform& t) {
    // Turns the +z axis and reads its heading, so facing +z is 0 and facing +x is 90.
    const glm::vec3 f = t.rotation() * glm::vec3(0, 0, 1);
    return glm::degrees(std::atan2(f.x, f.z));
}

class MotorTest : public ::testing::Test {
protected:
    // A walker standing at the origin over a kerb whose top is at y = 0.15.
    MotorTest() {
        t.build(R"({"objects": [
            {"name": "kerb", "position": [0, 0.075, 0], "components": {
                "BoxCollider": {"size": [10, 0.15, 10]}}},
            {"name": "walker", "components": {
                "Rigidbody": {"is_kinematic": true},
                "CapsuleCollider": {"radius": 0.3, "height": 1.8, "center": [0, 0.9, 0]},
                "Animator": {"rig": "humanoid"},
                "CharacterMotor": {"model": "walker/model", "turn_speed": 180}},
             "children": [{"name": "model"}]}]})");
        walker = t.world().find("walker");
        motor = walker->get_component<CharacterMotor>();
        t.frames(2, kDt);  // the kerb joins the physics world
    }

    testing_support::TestWorld t;
    engine::GameObject* walker = nullptr;
    CharacterMotor* motor = nullptr;
};

TEST_F(MotorTest, TurnsAtItsRateDrivesTheWalkAndKeepsTheFeetOnTheGround) {
    motor->move({1, 0, 0}, false, false);  // wants to face +x: 90 degrees away
    EXPECT_NEAR(yaw_of(walker->transform()), 180.0f * kDt, 0.01f) << "no faster than turn_speed";
    EXPECT_NEAR(t.world().find("model")->transform().local_position().y, 0.15f, 1e-4f)
        << "the model stands on the kerb";
    EXPECT_TRUE(motor->grounded());
    auto* animator = walker->get_component<engine::Animator>();
    EXPECT_EQ(animator->get_float("Forward"), 1.0f);
    // The turn needs 32 moves of 2.8125 degrees; the moves after that would show any overshoot.
    for (int i = 0; i < 64; ++i) {
        t.frames(1, kDt);
        motor->move({1, 0, 0}, false, false);
    }
    EXPECT_NEAR(yaw_of(walker->transform()), 90.0f, 0.01f) << "and never past it";

    motor->move({0, 0, 0}, true, false);
    EXPECT_EQ(animator->get_float("Forward"), 0.0f);
    EXPECT_TRUE(animator->get_bool("Crouch"));
    EXPECT_NEAR(yaw_of(walker->transform()), 90.0f, 0.01f) << "no vector, no turn";

    motor->set_enabled(false);
    const long calls = motor->move_count();
    motor->move({0, 0, 1}, false, false);
    EXPECT_EQ(motor->move_count(), calls) << "a disabled motor ignores moves";
}

TEST_F(MotorTest, NoGroundBelowLeavesTheModelWhereItWas) {
    // The box reaches only 5 units from the origin, so at x = 50 nothing lies under the walker. No
    // move has run before, so the model's local y is still 0.
    walker->transform().set_position({50, 0, 0});
    t.frames(1, kDt);
    motor->move({0, 0, 1}, false, false);
    EXPECT_FALSE(motor->grounded());
    EXPECT_EQ(t.world().find("model")->transform().local_position().y, 0.0f);
}

}  // namespace
