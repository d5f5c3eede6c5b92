#include "platform/cameras/follow_camera.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <glm/glm.hpp>
#include <ostream>
#include <string>
#include <vector>

#include "cameras/camera_world.h"
#include "platform/core/transform.h"

namespace {

using camera_testing::CameraWorld;
using engine::FollowCamera;
using engine::GameObject;

// Where the camera settles behind a target at `position` facing `yaw`.
glm::vec3 resting_pose(const glm::vec3& position, float yaw, const FollowCamera& c) {
    const glm::vec3 forward = engine::quat_from_euler({0, yaw, 0}) * glm::vec3(0, 0, 1);
    glm::vec3 p = position - forward * c.distance;
    p.y = position.y + c.height;
    return p;
}

float signed_turn(float from, float to) {
    float d = std::fmod(to - from, 360.0f);
    if (d > 180.0f) d -= 360.0f;
    if (d <= -180.0f) d += 360.0f;
    return d;
}

// A car, and the camera settled behind it before the test moves it.
struct Chase {
    CameraWorld w;
    GameObject& car = w.world().create_object("car");
    GameObject& eye = w.world().create_object("Main Camera");
    FollowCamera& camera = eye.add_component<FollowCamera>();

    explicit Chase(float start_yaw = 0.0f) {
        car.transform().set_euler({0, start_yaw, 0});
        camera.target = car.handle();
        camera.snap();
    }
};

// ---- Following a turn ----------------------------------------------------------

constexpr float kTurnedYaw = 120.0f;
constexpr float kSpeed = 8.0f;  // the car drives on along its new heading [Units: m/s]

// The camera's position every 1/30 s for `seconds`, running at `fps`, after
// the settled car turns to kTurnedYaw and drives off.
std::vector<glm::vec3> path_after_turn(int fps, float seconds) {
    Chase chase;
    chase.car.transform().set_euler({0, kTurnedYaw, 0});
    const glm::vec3 heading = chase.car.transform().forward();
    const int frames_per_sample = fps / 30;
    const float dt = 1.0f / static_cast<float>(fps);
    std::vector<glm::vec3> path;
    const int frames = static_cast<int>(std::lround(seconds * static_cast<float>(fps)));
    for (int i = 1; i <= frames; ++i) {
        chase.car.transform().set_position(heading * kSpeed * (static_cast<float>(i) * dt));
        chase.w.frame(dt);
        if (i % frames_per_sample == 0) path.push_back(chase.eye.transform().position());
    }
    return path;
}

TEST(FollowCameraTest, PathAfterATurnIsTheSameAtAnyFrameRate) {
    const auto slow = path_after_turn(30, 2.0f);
    const auto fast = path_after_turn(120, 2.0f);
    ASSERT_EQ(slow.size(), fast.size());
    float largest = 0.0f;
    for (std::size_t i = 0; i < slow.size(); ++i) {
        largest = std::max(largest, glm::length(slow[i] - fast[i]));
    }
    // Easing by a fixed share per frame would differ by tens of centimetres here.
    EXPECT_LT(largest, 0.01f);
}

TEST(FollowCameraTest, SettlesBehindATurnedTargetLookingAtIt) {
    Chase chase;
    chase.car.transform().set_position({5, 0, 5});
    chase.car.transform().set_euler({0, kTurnedYaw, 0});
    for (int i = 0; i < 300; ++i) chase.w.frame(1.0f / 60.0f);

    const glm::vec3 at = chase.eye.transform().position();
    const glm::vec3 expected = resting_pose({5, 0, 5}, kTurnedYaw, chase.camera);
    EXPECT_LT(glm::length(at - expected), 0.05f);
    // Behind: the car's forward points away from the camera.
    EXPECT_LT(glm::dot(chase.car.transform().forward(), at - glm::vec3(5, 0, 5)), 0.0f);
    const glm::vec3 to_car = glm::normalize(glm::vec3(5, 0, 5) - at);
    EXPECT_GT(glm::dot(chase.eye.transform().forward(), to_car), 0.9999f);
}

// Halfway through the easing, rotation and height follow their own damping.
TEST(FollowCameraTest, YawAndHeightEaseAtTheirOwnRates) {
    Chase chase;
    chase.camera.rotation_damping = 3.0f;
    chase.camera.height_damping = 1.0f;
    chase.car.transform().set_euler({0, 90, 0});
    // Down a slope, so the camera eases down without reaching its clearance.
    chase.car.transform().set_position({0, -4, 0});
    for (int i = 0; i < 30; ++i) chase.w.frame(1.0f / 60.0f);  // 0.5 s

    EXPECT_NEAR(chase.camera.current_yaw(), 90.0f * (1.0f - std::exp(-3.0f * 0.5f)), 0.01f);
    EXPECT_NEAR(chase.eye.transform().position().y,
                chase.camera.height - 4.0f * (1.0f - std::exp(-1.0f * 0.5f)), 0.001f);
    // Distance behind holds while the height changes.
    EXPECT_NEAR(camera_testing::horizontal_distance(chase.eye.transform().position(), {0, -4, 0}),
                chase.camera.distance, 1e-3f);
}

// A target that climbs faster than the height eases lifts the camera with it.
TEST(FollowCameraTest, NeverLowerThanItsClearanceAboveTheTarget) {
    Chase chase;
    chase.camera.height_damping = 0.5f;
    chase.car.transform().set_position({0, 10, 0});
    chase.w.frame(1.0f / 60.0f);
    EXPECT_NEAR(chase.eye.transform().position().y, 10.0f + chase.camera.min_clearance, 1e-4f);
}

// Placed from outside (a screen change), the camera eases on from there, not
// from where its own easing had got to.
TEST(FollowCameraTest, MovedFromOutsideItStartsAgainFromThatPose) {
    Chase chase;
    for (int i = 0; i < 120; ++i) chase.w.frame(1.0f / 60.0f);
    // Above the car, 40 m up on its right: the easing starts from that side and height.
    chase.eye.transform().set_position({30, 40, 0});
    chase.w.frame(1.0f / 60.0f);
    const glm::vec3 at = chase.eye.transform().position();
    EXPECT_GT(at.y, 38.0f) << "one frame of easing down from 40 m";
    EXPECT_GT(at.x, 8.0f) << "still on the side it was placed";
    EXPECT_NEAR(camera_testing::horizontal_distance(at, {0, 0, 0}), chase.camera.distance, 1e-3f);
}

struct WrapCase {
    const char* label;
    float from, to;  // [Units: degrees]
};

void PrintTo(const WrapCase& c, std::ostream* os) { *os << c.label; }

class FollowCameraWrapTest : public ::testing::TestWithParam<WrapCase> {};

// Crossing north the camera turns through the short arc, never round the back.
TEST_P(FollowCameraWrapTest, TurnsTheShortWay) {
    const WrapCase& c = GetParam();
    Chase chase(c.from);
    chase.car.transform().set_euler({0, c.to, 0});
    const float gap = std::abs(signed_turn(c.from, c.to));
    float last = gap;
    for (int i = 0; i < 120; ++i) {
        chase.w.frame(1.0f / 60.0f);
        const float left = std::abs(signed_turn(chase.camera.current_yaw(), c.to));
        ASSERT_LE(left, last + 1e-3f) << "frame " << i;
        last = left;
    }
    EXPECT_LT(last, gap * 0.05f);
}

INSTANTIATE_TEST_SUITE_P(Headings, FollowCameraWrapTest,
                         ::testing::Values(WrapCase{"left_across_north", 350, 10},
                                           WrapCase{"right_across_north", 10, 350},
                                           WrapCase{"across_south", 170, 190},
                                           WrapCase{"half_turn_less_a_bit", 0, 179}),
                         [](const auto& info) { return std::string(info.param.label); });

// ---- Staying put ---------------------------------------------------------------

TEST(FollowCameraTest, PausedGameHoldsTheCamera) {
    Chase chase;
    const glm::vec3 before = chase.eye.transform().position();
    chase.w.world().time().time_scale = 0.0f;
    chase.car.transform().set_euler({0, 90, 0});
    for (int i = 0; i < 30; ++i) chase.w.frame(1.0f / 60.0f);
    EXPECT_LT(glm::length(chase.eye.transform().position() - before), 1e-5f);
}

TEST(FollowCameraTest, WithoutATargetTheCameraStaysWhereItIs) {
    CameraWorld w;
    GameObject& eye = w.world().create_object("Main Camera");
    eye.transform().set_position({1, 2, 3});
    eye.transform().set_euler({10, 20, 0});
    eye.add_component<FollowCamera>();
    for (int i = 0; i < 10; ++i) w.frame(1.0f / 60.0f);
    eye.get_component<FollowCamera>()->snap();
    EXPECT_EQ(eye.transform().position(), glm::vec3(1, 2, 3));
    EXPECT_NEAR(eye.transform().euler().y, 20.0f, 1e-3f);
}

TEST(FollowCameraTest, TargetDestroyedMidChaseLeavesTheCameraWhereItWas) {
    Chase chase;
    chase.car.transform().set_euler({0, 90, 0});
    for (int i = 0; i < 10; ++i) chase.w.frame(1.0f / 60.0f);
    chase.w.world().destroy(chase.car);
    chase.w.frame(1.0f / 60.0f);
    const glm::vec3 left_at = chase.eye.transform().position();
    for (int i = 0; i < 10; ++i) chase.w.frame(1.0f / 60.0f);
    EXPECT_FALSE(chase.camera.target);
    EXPECT_EQ(chase.eye.transform().position(), left_at);
}

TEST(FollowCameraTest, FirstFollowEasesFromTheCamerasScenePose) {
    CameraWorld w;
    GameObject& car = w.world().create_object("car");
    GameObject& eye = w.world().create_object("Main Camera");
    eye.transform().set_position({0, 20, -9});
    auto& camera = eye.add_component<FollowCamera>();
    camera.target = car.handle();
    w.frame(0.1f);
    EXPECT_NEAR(eye.transform().position().y,
                20.0f + (camera.height - 20.0f) * (1.0f - std::exp(-camera.height_damping * 0.1f)),
                1e-3f);
}

}  // namespace
