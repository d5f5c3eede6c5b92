// The body elements' table and the turn every swing is made of, without a scene.
#include "control/body_elements.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>

#include "platform/core/game_object.h"
#include "platform/core/transform.h"

namespace {

using game::BodyElement;
using game::BodyElements;

// Degrees between two rotations.
float angle_between(const glm::quat& a, const glm::quat& b) {
    const float c = std::min(std::abs(glm::dot(a, b)), 1.0f);
    return glm::degrees(2.0f * std::acos(c));
}

TEST(BodyElementsTest, TurnTowardsTakesTheWholeStepOrSnapsWhenNearlyThere) {
    const glm::quat closed = engine::quat_from_euler(BodyElements::kClosedPose);
    const glm::quat open =
        engine::quat_from_euler(BodyElements::kOpenPoses[BodyElements::kBonnet - 1]);
    struct Case {
        glm::quat from;
        float step, expected_left;
    };
    const Case cases[] = {
        {closed, 10.0f, 60.0f},  // 70 degrees apart
        {closed, 70.0f, 0.0f},
        {closed, 500.0f, 0.0f},                                     // never overshoots
        {engine::quat_from_euler({-159.9999f, 0, 0}), 0.0f, 0.0f},  // within the threshold
        {-open, 0.0f, 0.0f},  // the same rotation with the opposite sign
    };
    for (const Case& c : cases) {
        const glm::quat turned = BodyElements::turn_towards(c.from, open, c.step);
        EXPECT_NEAR(angle_between(turned, open), c.expected_left, 0.05f) << c.step;
    }
}

// The fields a hub would hold, with each element's flag told apart.
struct Fields {
    engine::Handle<engine::GameObject> objects[BodyElements::kCount];
    engine::Handle<engine::GameObject> triggers[BodyElements::kCount];
    bool open[BodyElements::kCount] = {};
    engine::Handle<engine::GameObject> open_control;
    engine::Handle<engine::AudioSource> open_sound, close_sound;
    bool play_open_sound = false;
    int selector = BodyElements::kNone;
    bool moving = false, closing_all = false;
    float move_timer = 0.0f, close_all_timer = 0.0f;
    int current = BodyElements::kNone;

    BodyElements make() {
        auto row = [this](int i) {
            return BodyElement{objects[i], triggers[i], open[i], BodyElements::kOpenPoses[i]};
        };
        return BodyElements({{row(0), row(1), row(2), row(3), row(4)}},
                            {open_control, open_sound, close_sound, play_open_sound, selector,
                             moving, move_timer, current, closing_all, close_all_timer});
    }
};

TEST(BodyElementsTest, SelectorNumbersReachTheTableInOrderAndNothingElse) {
    Fields f;
    const BodyElements body = f.make();
    for (int number = BodyElements::kBaggage; number <= BodyElements::kBLDoor; ++number) {
        const BodyElement* e = body.element(number);
        ASSERT_NE(e, nullptr) << number;
        EXPECT_EQ(&e->open, &f.open[number - 1]) << number;
        EXPECT_EQ(&e->trigger, &f.triggers[number - 1]) << number;
        EXPECT_EQ(e->open_pose, BodyElements::kOpenPoses[number - 1]) << number;
    }
    for (const int number : {int{BodyElements::kNone}, -1, BodyElements::kCount + 1, 100}) {
        EXPECT_EQ(body.element(number), nullptr) << number;
    }
}

// Without objects in the table the timers and flags still run their course:
// a movement inverts the flag of the element it drove last, closing all
// clears every flag.
TEST(BodyElementsTest, FlagsFollowTheTimersEvenWithNoObjectsToTurn) {
    Fields f;
    BodyElements body = f.make();
    f.selector = BodyElements::kBRDoor;
    body.start_move();
    EXPECT_TRUE(f.moving);
    EXPECT_FLOAT_EQ(f.move_timer, BodyElements::kMoveTime);
    body.update(1.0f);
    f.selector = BodyElements::kNone;  // stepped away mid-movement
    body.update(1.0f);
    EXPECT_FALSE(f.moving);
    EXPECT_EQ(f.current, BodyElements::kBRDoor);
    for (int i = 0; i < BodyElements::kCount; ++i) EXPECT_EQ(f.open[i], i == 3) << i;

    f.open[0] = true;
    body.close_all(0.5f);
    body.update(0.3f);
    EXPECT_TRUE(f.closing_all);
    EXPECT_TRUE(f.open[0] && f.open[3]) << "flags hold until the time is over";
    body.update(0.3f);
    EXPECT_FALSE(f.closing_all);
    for (int i = 0; i < BodyElements::kCount; ++i) EXPECT_FALSE(f.open[i]) << i;
}

}  // namespace
