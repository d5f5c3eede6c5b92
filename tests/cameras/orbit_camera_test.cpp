/*
 * Drives an OrbitCamera with simulated pointers in a CameraWorld and checks the angles and pose
 * that come out. Showroom sets the camera up around a car and runs one frame; its drag feeds a
 * press, the moves and a lift, each in a frame of its own. Input is advanced before each batch of
 * pointer events, and a frame follows it. The parameterised suites cover drag amounts and pitch
 * limits, the plain tests finger ownership, a missing target and the starting pose.
 */
#include "platform/cameras/orbit_camera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <glm/glm.hpp>
#include <ostream>
#include <string>

#include "cameras/camera_world.h"
#include "platform/core/transform.h"

namespace {

using camera_testing::CameraWorld;
using engine::GameObject;
using engine::OrbitCamera;

constexpr float kDt = 1.0f / 60.0f;
constexpr float kScreenHeight = 720.0f;  // the world's default screen

// A car on a turntable and the showroom camera around it.
struct Showroom {
    // Declared first because members initialise in order: car, eye and camera are references into
    // this world.
    CameraWorld w;
    GameObject& car = w.world().create_object("car");
    GameObject& eye = w.world().create_object("Main Camera");
    OrbitCamera& camera = eye.add_component<OrbitCamera>();

    Showroom() {
        car.transform().set_position({2, 0.5f, -1});
        camera.target = car.handle();
        camera.distance = 6.0f;
        camera.x_speed = 250.0f;
        camera.y_speed = 120.0f;
        camera.y_min_limit = -20.0f;
        camera.y_max_limit = 80.0f;
        w.frame(kDt);
    }

    // A finger goes down, moves in `steps` frames, and comes up.
    void drag(int id, glm::vec2 from, glm::vec2 to, int steps = 4) {
        w.next_input();
        w.input().pointer_down(id, from);
        w.frame(kDt);
        for (int i = 1; i <= steps; ++i) {
            w.next_input();
            // The last step lands on the end point: 600 to 672 in four steps visits 618, 636, 654
            // and 672. Without the cast the integer division would give 0 until then.
            w.input().pointer_move(id, from + (to - from) * (static_cast<float>(i) / steps));
            w.frame(kDt);
        }
        w.next_input();
        w.input().pointer_up(id, to);
        w.frame(kDt);
        w.next_input();
        w.frame(kDt);
    }
};

float wrapped(float degrees) {
    // fmod keeps the sign of its input, so the -25 of a left drag stays -25 here and needs the
    // extra turn to become 335.
    const float d = std::fmod(degrees, 360.0f);
    return d < 0.0f ? d + 360.0f : d;
}

struct DragCase {
    const char* label;
    glm::vec2 moved;                 // [Units: px]
    float yaw_change, pitch_change;  // [Units: degrees]
};

void PrintTo(const DragCase& c, std::ostream* os) { *os << c.label; }

class OrbitDragTest : public ::testing::TestWithParam<DragCase> {};

TEST_P(OrbitDragTest, DragTurnsTheOrbitByScreenHeightsDragged) {
    const DragCase& c = GetParam();
    Showroom s;
    // Starting at 10 leaves room both ways: the vertical cases move pitch by 10 degrees, to 20 or
    // 0, so neither limit can hide a wrong amount.
    s.camera.y_angle = 10.0f;
    const glm::vec2 from{600, 400};
    s.drag(engine::Input::kMouse, from, from + c.moved);
    EXPECT_NEAR(s.camera.x_angle, wrapped(c.yaw_change), 1e-3f);
    EXPECT_NEAR(s.camera.y_angle, 10.0f + c.pitch_change, 1e-3f);
}

// The turn is speed times pixels over screen height: 72 px is a tenth of 720, so a speed of 250
// gives 25 degrees, and the diagonal gives 12.5 and 5. Labels become test names, so they hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Drags, OrbitDragTest,
    ::testing::Values(
        DragCase{"right", {72, 0}, 250.0f * 72 / kScreenHeight, 0},
        DragCase{"left_wraps", {-72, 0}, -250.0f * 72 / kScreenHeight, 0},
        DragCase{"down_raises", {0, 60}, 0, 120.0f * 60 / kScreenHeight},
        DragCase{"up_lowers", {0, -60}, 0, -120.0f * 60 / kScreenHeight},
        DragCase{"diagonal", {36, 30}, 250.0f * 36 / kScreenHeight, 120.0f * 30 / kScreenHeight}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(OrbitCameraTest, SitsOnTheOrbitLookingAtTheTarget) {
    Showroom s;
    s.drag(1, {100, 100}, {250, 160});
    const glm::vec3 target = s.car.transform().position();
    const glm::vec3 at = s.eye.transform().position();
    EXPECT_NEAR(glm::length(at - target), s.camera.distance, 1e-3f);
    // Rebuilds the expected place from the angles: an offset of the orbit distance along -z,
    // turned by pitch and yaw. The length check above would pass anywhere on the sphere; this one
    // pins the point.
    const glm::vec3 expected =
        target + engine::quat_from_euler({s.camera.y_angle, s.camera.x_angle, 0}) *
                     glm::vec3(0, 0, -s.camera.distance);
    EXPECT_LT(glm::length(at - expected), 1e-3f);
    EXPECT_GT(at.y, target.y) << "a positive pitch looks down from above";
    EXPECT_GT(glm::dot(s.eye.transform().forward(), glm::normalize(target - at)), 0.9999f);
}

TEST(OrbitCameraTest, FingerAControlOwnsIsIgnoredAndKeepsItsOwner) {
    Showroom s;
    const int joystick = 0;  // any consumer's address will do
    s.w.next_input();
    s.w.input().pointer_down(3, {100, 100});
    // Claimed before a frame runs, so the camera never sees this press as free.
    s.w.input().pointer(3)->owner = &joystick;
    s.w.frame(kDt);
    for (int i = 1; i <= 5; ++i) {
        s.w.next_input();
        s.w.input().pointer_move(3, {100.0f + 40.0f * static_cast<float>(i), 300});
        s.w.frame(kDt);
        EXPECT_EQ(s.w.input().pointer(3)->owner, &joystick);
    }
    EXPECT_EQ(s.camera.x_angle, 0.0f);
    EXPECT_EQ(s.camera.y_angle, 0.0f);
}

TEST(OrbitCameraTest, FreeFingerStillOrbitsWhileAnotherHoldsAControl) {
    Showroom s;
    const int button = 0;
    s.w.next_input();
    s.w.input().pointer_down(1, {50, 50});
    s.w.input().pointer(1)->owner = &button;
    s.w.input().pointer_down(2, {600, 400});
    s.w.frame(kDt);
    s.w.next_input();
    // The held finger moves 350 px, worth about 121.5 degrees, so a camera that summed both
    // fingers would miss the expected 25 by far.
    s.w.input().pointer_move(1, {400, 50});
    s.w.input().pointer_move(2, {672, 400});
    s.w.frame(kDt);
    EXPECT_NEAR(s.camera.x_angle, 250.0f * 72 / kScreenHeight, 1e-3f);
}

struct LimitCase {
    const char* label;
    float dragged_down;  // [Units: px]
    float pitch;
};

void PrintTo(const LimitCase& c, std::ostream* os) { *os << c.label; }

class OrbitLimitTest : public ::testing::TestWithParam<LimitCase> {};

TEST_P(OrbitLimitTest, PitchStopsAtItsLimits) {
    Showroom s;
    // 3000 px asks for 500 degrees, so pitch ends at 80 or -20. The second drag goes 30 px the
    // other way, worth 5 degrees, and must give 75 or -15; with the excess kept it would still sit
    // at the limit.
    s.drag(1, {600, 100}, {600, 100 + GetParam().dragged_down});
    EXPECT_NEAR(s.camera.y_angle, GetParam().pitch, 1e-3f);
    // Dragging back starts from the limit, not from where the drag would have got to.
    s.drag(1, {600, 300}, {600, 300 - GetParam().dragged_down / 100.0f});
    EXPECT_NEAR(s.camera.y_angle,
                GetParam().pitch - 120.0f * GetParam().dragged_down / 100.0f / kScreenHeight,
                1e-3f);
}

INSTANTIATE_TEST_SUITE_P(Limits, OrbitLimitTest,
                         ::testing::Values(LimitCase{"far_down_stops_at_max", 3000, 80.0f},
                                           LimitCase{"far_up_stops_at_min", -3000, -20.0f}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(OrbitCameraTest, NewFingerDoesNotJumpFromWhereTheLastOneLifted) {
    Showroom s;
    s.drag(1, {100, 100}, {172, 100});
    const float after_first = s.camera.x_angle;
    s.w.next_input();
    s.w.input().pointer_down(2, {900, 600});  // far from where finger 1 lifted
    s.w.frame(kDt);
    // A delta taken from the old lift point would be 728 px, about 253 degrees of yaw.
    EXPECT_NEAR(s.camera.x_angle, after_first, 1e-4f);
}

TEST(OrbitCameraTest, WithoutATargetItLeavesFingersAlone) {
    CameraWorld w;
    GameObject& eye = w.world().create_object("Main Camera");
    eye.transform().set_position({1, 2, 3});
    eye.add_component<OrbitCamera>();
    w.next_input();
    w.input().pointer_down(1, {10, 10});
    w.frame(kDt);
    EXPECT_EQ(w.input().pointer(1)->owner, nullptr);
    EXPECT_EQ(eye.transform().position(), glm::vec3(1, 2, 3));
}

TEST(OrbitCameraTest, StartsFromTheCamerasScenePose) {
    CameraWorld w;
    GameObject& eye = w.world().create_object("Main Camera");
    // The pose must be set before the component is added: no frame runs here, so the angles are
    // already taken when add_component returns. Euler x becomes y_angle and euler y becomes
    // x_angle.
    eye.transform().set_euler({-15, 40, 0});
    auto& camera = eye.add_component<OrbitCamera>();
    EXPECT_NEAR(camera.x_angle, 40.0f, 1e-3f);
    EXPECT_NEAR(camera.y_angle, -15.0f, 1e-3f);
}

}  // namespace
