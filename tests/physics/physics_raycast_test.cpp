// Raycasts: nearest hit, triggers skipped unless asked for, a body ignored.

#include <optional>
#include <string>

#include "physics/physics_fixture.h"

namespace physics_testing {
namespace {

// One row of the raycast table: the arguments for the call and the answer wanted. Rows whose
// expected is "" end at the miss check, so their distance and normal are never read.
struct RayCase {
    const char* name;
    glm::vec3 from;
    glm::vec3 direction;
    float max_distance;
    bool hit_triggers;
    bool ignore_car;
    const char* expected;  // name of the collider's object, or "" for no hit
    // Measured in world units from the start point, not in multiples of direction. With direction
    // {3, 0, 0} the car's face at x = 6 still gives 6, not 2.
    float distance;
    glm::vec3 normal;
};

class RaycastTest : public PhysicsTest, public ::testing::WithParamInterface<RayCase> {
protected:
    // Along +X from the origin: a trigger zone (x 2..4), the car's body with a
    // trigger sensor child (x 6..8, sensor 5..9), a wall (x 10..11).
    void SetUp() override {
        static_box("zone", {3, 0, 0}, {2, 2, 2}, true);
        engine::GameObject& car_object = object("car", {7, 0, 0});
        box_collider(car_object, {2, 1, 1});
        // The position is a world position even though a parent is given: the sensor is centred on
        // x = 7 and reaches from 5 to 9.
        engine::GameObject& sensor = object("sensor", {7, 0, 0}, &car_object.transform());
        box_collider(sensor, {4, 0.5f, 0.5f}, true);
        // The body sits on the parent alone, yet ignoring it must also ignore the trigger in the
        // child.
        car = &car_object.add_component<engine::Rigidbody>();
        car->use_gravity = false;
        static_box("wall", {10.5f, 0, 0}, {1, 4, 4});
    }
    engine::Rigidbody* car = nullptr;
};

TEST_P(RaycastTest, FindsNearest) {
    const RayCase& c = GetParam();
    // Before any step: colliders made this frame are already there.
    const auto hit = physics().raycast(c.from, c.direction, c.max_distance, c.hit_triggers,
                                       c.ignore_car ? car : nullptr);
    // Wrapped in a string so that the text is tested, not the pointer.
    if (std::string(c.expected).empty()) {
        // The message is evaluated only if the check fails, which is when hit holds a value to
        // dereference.
        EXPECT_FALSE(hit) << "hit " << hit->collider->game_object().name();
        return;
    }
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider->game_object().name(), c.expected);
    EXPECT_NEAR(hit->distance, c.distance, 1e-3f);
    EXPECT_NEAR(glm::length(hit->normal - c.normal), 0.0f, 1e-3f);
    // The zero direction row has returned by now, so normalize never divides by zero here.
    const glm::vec3 expected_point = c.from + glm::normalize(c.direction) * c.distance;
    EXPECT_NEAR(glm::length(hit->point - expected_point), 0.0f, 1e-3f);
}

// The numbers follow from the layout in SetUp. A ray of 5.5 crosses only the trigger zone and ends
// before the car at 6. From x = 4.5 the sensor is 0.5 away and the wall 5.5. From above, the
// wall's top is at y = 2, so 10 - 2 = 8.
INSTANTIATE_TEST_SUITE_P(
    Rays, RaycastTest,
    ::testing::Values(
        RayCase{"skips_trigger", {0, 0, 0}, {1, 0, 0}, 50, false, false, "car", 6, {-1, 0, 0}},
        RayCase{"trigger_when_asked", {0, 0, 0}, {1, 0, 0}, 50, true, false, "zone", 2, {-1, 0, 0}},
        RayCase{"ignores_body", {0, 0, 0}, {1, 0, 0}, 50, false, true, "wall", 10, {-1, 0, 0}},
        RayCase{"ignores_body_trigger_too",
                {4.5f, 0, 0},
                {1, 0, 0},
                50,
                true,
                true,
                "wall",
                5.5f,
                {-1, 0, 0}},
        RayCase{"body_trigger_when_asked",
                {4.5f, 0, 0},
                {1, 0, 0},
                50,
                true,
                false,
                "sensor",
                0.5f,
                {-1, 0, 0}},
        RayCase{"direction_need_not_be_unit",
                {0, 0, 0},
                {3, 0, 0},
                50,
                false,
                false,
                "car",
                6,
                {-1, 0, 0}},
        RayCase{"short_ray_misses", {0, 0, 0}, {1, 0, 0}, 5.5f, false, false, "", 0, {}},
        RayCase{"from_above", {10.5f, 10, 0}, {0, -1, 0}, 50, false, false, "wall", 8, {0, 1, 0}},
        RayCase{"away_from_everything", {0, 0, 0}, {-1, 0, 0}, 50, true, false, "", 0, {}},
        RayCase{"zero_direction", {0, 0, 0}, {0, 0, 0}, 50, false, false, "", 0, {}},
        RayCase{"no_length", {0, 0, 0}, {1, 0, 0}, 0, false, false, "", 0, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsTest, RaycastSeesBodiesWhereTheyMoved) {
    engine::Rigidbody& body = ball("ball", {0, 10, 0}, 0.5f, false);
    body.set_velocity({0, 0, 10});
    steps(50);  // now near z = 10
    auto hit = physics().raycast({0, 10, 20}, {0, 0, -1}, 30.0f);
    ASSERT_TRUE(hit);
    // The centre is read back rather than assumed to be 10; the ray meets the near side of the
    // ball, one radius of 0.5 before it.
    EXPECT_NEAR(hit->distance, 20.0f - body.transform().position().z - 0.5f, 0.01f);
    world().destroy(body.game_object());
    steps(1);
    EXPECT_FALSE(physics().raycast({0, 10, 20}, {0, 0, -1}, 30.0f));
}

}  // namespace
}  // namespace physics_testing
