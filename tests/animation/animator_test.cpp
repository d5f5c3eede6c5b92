/*
 * Runs animators in small scenes for set stretches of game time and compares the resulting
 * transforms with values worked out by hand. The first half covers the spin and bob motion: the
 * fixture's build() must come first, because it records the rest rotation that the spin is
 * measured from. The second half covers the humanoid rig, flattening the skeleton into a list of
 * numbers so that two poses can be compared by their largest difference. Time moves on only when a
 * test runs frames, so each check depends on all the time run before it in that test.
 */
#include "platform/animation/animator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <glm/gtc/constants.hpp>
#include <string>

#include "platform/core/world.h"
#include "support/test_world.h"

namespace {

using engine::Animator;
using engine::GameObject;
using testing_support::TestWorld;

// Exact in binary, so whole seconds are whole frames.
constexpr float kDt = 1.0f / 64.0f;

// The angle of `rotation` about `axis` relative to `rest`, in [0, 360).
float spin_about(const glm::quat& rest, const glm::quat& rotation, const glm::vec3& axis) {
    // Taking the rest rotation off from the left leaves the turn in the rest pose's own frame, so
    // `axis` is the object's own axis, tilt included. It must have unit length for the projection
    // below to work.
    const glm::quat delta = glm::inverse(rest) * rotation;
    // Any direction not close to the axis will do as a start. For the up axis (0, 1, 0) this picks
    // x; a direction along the axis would leave nothing to normalize once its axial part is
    // removed.
    const glm::vec3 probe = glm::abs(axis.x) < 0.9f ? glm::vec3(1, 0, 0) : glm::vec3(0, 1, 0);
    const glm::vec3 a = glm::normalize(probe - axis * glm::dot(probe, axis));
    const glm::vec3 b = delta * a;
    // The cross product gives the sine with its sign about `axis` and the dot product the cosine,
    // so atan2 tells a turn of 90 from one of 270, which it returns as -90 and the next line folds
    // to 270.
    float degrees = glm::degrees(std::atan2(glm::dot(glm::cross(a, b), axis), glm::dot(a, b)));
    return degrees < 0.0f ? degrees + 360.0f : degrees;
}

class AnimatorTest : public ::testing::Test {
protected:
    // A pickup-like object: the animator on the root, a pivot child holding
    // the visible model, and a second child the motion must leave alone.
    Animator& build(const std::string& animator_fields) {
        // `animator_fields` is spliced in as a whole JSON object, so "{}" leaves every field at
        // its default.
        t.build(R"({"objects": [{"name": "pickup", "position": [5, 0, -3], "euler": [0, 30, 0],
            "components": {"Animator": )" +
                animator_fields + R"(},
            "children": [
                {"name": "pivot", "position": [0, 1, 0], "euler": [10, 0, 0],
                 "children": [{"name": "model"}]},
                {"name": "label", "position": [0, 3, 0]}]}]})");
        pickup = t.world().find("pickup");
        pivot = t.world().find("pivot");
        label = t.world().find("label");
        // Read before any frame has run, while the pivot still has the tilt the scene gave it.
        rest_rotation = pivot->transform().local_rotation();
        return *pickup->get_component<Animator>();
    }

    float pivot_spin() const {
        return spin_about(rest_rotation, pivot->transform().local_rotation(), {0, 1, 0});
    }

    TestWorld t;
    // These point into the world held by `t` and are null until build() has run.
    GameObject* pickup = nullptr;
    GameObject* pivot = nullptr;
    GameObject* label = nullptr;
    glm::quat rest_rotation{1, 0, 0, 0};
};

TEST_F(AnimatorTest, BoolParametersAreKeptByName) {
    Animator& animator = build("{}");
    EXPECT_FALSE(animator.get_bool("open")) << "a parameter never set reads false";

    struct Step {
        const char* name;
        bool value;
        bool open, closed;  // both parameters afterwards
    };
    // The steps run on one animator, so each row builds on those before it. The third, for
    // example, turns "open" off while "closed" stays true from the second.
    const Step steps[] = {
        {"open", true, true, false}, {"closed", true, true, true},   {"open", false, false, true},
        {"open", true, true, true},  {"closed", false, true, false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(std::string(s.name) + (s.value ? " on" : " off"));
        animator.set_bool(s.name, s.value);
        EXPECT_EQ(animator.get_bool("open"), s.open);
        EXPECT_EQ(animator.get_bool("closed"), s.closed);
    }
    EXPECT_FALSE(animator.get_bool("Open")) << "names are case-sensitive";
}

TEST_F(AnimatorTest, SpinsAndBobsTheFirstChildAboutItsRestPose) {
    // A quarter turn per second; one bob cycle every 4 s.
    build(R"({"spin_speed": 90, "bob_height": 0.5, "bob_speed": 0.25})");
    const glm::vec3 root_position = pickup->transform().position();
    const glm::quat root_rotation = pickup->transform().rotation();

    struct Sample {
        double at;  // [Units: s of game time]
        float spin, height;
    };
    // The heights follow 1 + 0.5 * sin(2 * pi * 0.25 * t): the sine is 1 at 1 s, 0 at 2 s, -1 at 3
    // s and 1 again at 5 s, giving 1.5, 1.0, 0.5 and 1.5. The spin at 5 s is 450 degrees, which
    // reads as 90.
    const Sample samples[] = {
        {1.0, 90.0f, 1.5f}, {2.0, 180.0f, 1.0f}, {3.0, 270.0f, 0.5f}, {5.0, 90.0f, 1.5f}};
    double now = 0.0;
    for (const Sample& s : samples) {
        SCOPED_TRACE(s.at);
        // Sample times count from the start, so only the difference is run: from 3 s to 5 s is 128
        // frames.
        t.run_for(s.at - now, kDt);
        now = s.at;
        EXPECT_NEAR(pivot_spin(), s.spin, 0.5f);
        EXPECT_NEAR(pivot->transform().local_position().y, s.height, 0.01f);
        EXPECT_NEAR(pivot->transform().local_position().x, 0.0f, 1e-5f);
        EXPECT_NEAR(pivot->transform().local_position().z, 0.0f, 1e-5f);
    }
    // The object itself and its other children stay where the scene put them.
    EXPECT_EQ(pickup->transform().position(), root_position);
    // A quaternion and its negative are the same rotation, hence the absolute value of the dot
    // product.
    EXPECT_NEAR(std::abs(glm::dot(pickup->transform().rotation(), root_rotation)), 1.0f, 1e-6f);
    EXPECT_EQ(label->transform().local_position(), glm::vec3(0, 3, 0));
    // The pivot's own tilt is kept: the spin is about its tilted up axis.
    const glm::vec3 tilted_up = rest_rotation * glm::vec3(0, 1, 0);
    const glm::vec3 up_now = pivot->transform().local_rotation() * glm::vec3(0, 1, 0);
    EXPECT_NEAR(glm::dot(up_now, tilted_up), 1.0f, 1e-5f);
}

TEST_F(AnimatorTest, DisabledAnimatorFreezesAndResumesWhereItStopped) {
    Animator& animator = build(R"({"spin_speed": 90, "bob_height": 0.5, "bob_speed": 0.25})");
    t.run_for(1.0, kDt);
    animator.set_enabled(false);
    const glm::vec3 frozen_position = pivot->transform().local_position();
    const float frozen_spin = pivot_spin();
    t.run_for(2.5, kDt);
    EXPECT_EQ(pivot->transform().local_position(), frozen_position);
    EXPECT_NEAR(pivot_spin(), frozen_spin, 1e-3f);

    // Motion must go on from 1 s, not catch up. Had the clock run on while disabled, the total
    // would be 4.5 s, with a spin of 405 degrees, read as 45, in place of 180.
    animator.set_enabled(true);
    t.run_for(1.0, kDt);  // two seconds of motion in all
    EXPECT_NEAR(pivot_spin(), 180.0f, 0.5f);
    EXPECT_NEAR(pivot->transform().local_position().y, 1.0f, 0.01f);
}

TEST_F(AnimatorTest, AnimatorDisabledFromTheStartNeverMovesAnything) {
    Animator& animator = build(R"({"spin_speed": 90, "bob_height": 0.5})");
    // Disabled before the first frame, so not even one step of motion is applied.
    animator.set_enabled(false);
    t.run_for(3.0, kDt);
    EXPECT_EQ(pivot->transform().local_position(), glm::vec3(0, 1, 0));
    EXPECT_NEAR(pivot_spin(), 0.0f, 1e-4f);
}

TEST(AnimatorAloneTest, ObjectWithoutChildrenMovesItself) {
    TestWorld t;
    t.build(R"({"objects": [{"name": "coin", "position": [0, 2, 0],
        "components": {"Animator": {"spin_speed": -45, "bob_height": 0.2, "bob_speed": 1}}}]})");
    GameObject* coin = t.world().find("coin");
    ASSERT_NE(coin, nullptr);
    t.run_for(1.25, kDt);  // a quarter bob cycle past a whole one
    // At one cycle per second, 1.25 s leaves the sine at its top: 2 + 0.2 = 2.2.
    EXPECT_NEAR(coin->transform().position().y, 2.2f, 0.01f);
    // Turning backwards: -56.25 degrees.
    EXPECT_NEAR(spin_about({1, 0, 0, 0}, coin->transform().rotation(), {0, 1, 0}), 303.75f, 0.5f);
}

}  // namespace

namespace {

// A bare humanoid skeleton under an animator with the humanoid rig.
class HumanoidAnimatorTest : public ::testing::Test {
protected:
    // pose_after() looks the bones up by these names across the whole world, so each name must
    // occur once.
    HumanoidAnimatorTest() {
        t.build(R"({"objects": [{"name": "person", "components": {"Animator": {"rig": "humanoid"}},
            "children": [{"name": "Hips", "position": [0, 0.95, 0], "children": [
                {"name": "Spine", "children": [
                    {"name": "Head"},
                    {"name": "UpperArm_L", "children": [{"name": "LowerArm_L"}]},
                    {"name": "UpperArm_R", "children": [{"name": "LowerArm_R",
                        "children": [{"name": "Hand_R"}]}]}]},
                {"name": "UpperLeg_L", "children": [{"name": "LowerLeg_L"}]},
                {"name": "UpperLeg_R", "children": [{"name": "LowerLeg_R"}]}]}]}]})");
        animator = t.world().find("person")->get_component<Animator>();
    }

    // Every bone's local rotation and the hips' height, after `seconds`.
    std::vector<float> pose_after(double seconds) {
        // The call moves the game on as well as measuring it; the test below also uses it as a
        // plain wait and drops the result.
        t.run_for(seconds, kDt);
        // Eleven bones of four numbers each and the hips' height make 45 values. The order is
        // fixed, so the same index means the same thing in any two poses.
        std::vector<float> pose;
        for (const char* bone :
             {"Hips", "Spine", "Head", "UpperArm_L", "LowerArm_L", "UpperArm_R", "LowerArm_R",
              "UpperLeg_L", "LowerLeg_L", "UpperLeg_R", "LowerLeg_R"}) {
            const glm::quat q = t.world().find(bone)->transform().local_rotation();
            pose.insert(pose.end(), {q.w, q.x, q.y, q.z});
        }
        pose.push_back(t.world().find("Hips")->transform().local_position().y);
        return pose;
    }

    TestWorld t;
    Animator* animator = nullptr;
};

float difference(const std::vector<float>& a, const std::vector<float>& b) {
    // The largest single difference, not a sum, so small drift spread over many bones does not add
    // up to a pass. Both lists must have the same length.
    float most = 0.0f;
    for (std::size_t i = 0; i < a.size(); ++i) most = std::max(most, std::abs(a[i] - b[i]));
    return most;
}

TEST_F(HumanoidAnimatorTest, EveryGesturePulseStartsAPoseOfItsOwnAndTheWalkFollowsSpeed) {
    const std::vector<float> still = pose_after(1.0);
    animator->set_float("Forward", 0.7f);
    const std::vector<float> walking = pose_after(0.3);
    EXPECT_GT(difference(still, walking), 0.05f) << "the legs swing";
    // The walk is stopped and given a second to settle, so that the gestures start from standing.
    animator->set_float("Forward", 0.0f);
    pose_after(1.0);

    const char* gestures[] = {"hello_anim01", "talk_no_anim", "angry1_anim", "angry2_anim",
                              "drink",        "podbor",       "padenie",     "talk_anim01",
                              "talk_anim02",  "talk_anim03",  "talk_anim04", "talk_anim05",
                              "talk_anim06",  "talk_anim07",  "talk_anim08", "talk_stop"};
    std::vector<std::vector<float>> poses;
    for (const char* name : gestures) {
        SCOPED_TRACE(name);
        animator->set_bool(name, true);  // a pulse, as the game gives them
        pose_after(0.1);
        animator->set_bool(name, false);
        // Taken about 0.6 s after the pulse began and 0.5 s after it ended, so a clip that stopped
        // with its parameter would already be back in "Locomotion".
        poses.push_back(pose_after(0.5));
        EXPECT_EQ(animator->state, name) << "plays past its pulse";
        EXPECT_GT(difference(poses.back(), still), 0.08f) << "a player can see it";
        pose_after(4.5);  // every clip is over by then
        EXPECT_EQ(animator->state, "Locomotion");
    }
    for (std::size_t i = 0; i < poses.size(); ++i) {
        // Starting at i + 1 compares each pair once: 16 gestures give 120 pairs.
        for (std::size_t j = i + 1; j < poses.size(); ++j) {
            EXPECT_GT(difference(poses[i], poses[j]), 0.02f) << gestures[i] << " / " << gestures[j];
        }
    }

    // The phone is held as long as its parameter stays on; off, the walk returns.
    animator->set_bool("phone_look", true);
    // The parameter is left on here, unlike the pulses above, and the state must last with it.
    const std::vector<float> phone = pose_after(5.0);
    EXPECT_EQ(animator->state, "phone_look");
    EXPECT_GT(difference(phone, still), 0.08f);
    animator->set_bool("phone_look", false);
    pose_after(0.1);
    EXPECT_EQ(animator->state, "Locomotion");

    // Disabled, it holds the pose where it is.
    animator->set_bool("padenie", true);
    const std::vector<float> falling = pose_after(0.3);
    animator->set_enabled(false);
    // Compared exactly: a disabled animator must not write to a bone at all, though the fall was
    // only 0.3 s in and would otherwise have moved on.
    EXPECT_EQ(pose_after(1.0), falling);
}

}  // namespace
