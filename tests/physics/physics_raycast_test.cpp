// Rays and sweeps through the query filter: nearest hit, layers, triggers,
// ignored bodies, and the exact path for boxes.

#include <functional>
#include <optional>
#include <string>

#include "physics/physics_fixture.h"

namespace physics_testing {
namespace {

using engine::QueryFilter;

// Layers of the scene below.
constexpr int kZoneLayer = 0;
constexpr int kCarLayer = 1;
constexpr int kVanLayer = 2;
constexpr int kWallLayer = 3;
constexpr int kRoofLayer = 4;

// The shift is of an unsigned 1, so layer 3 gives 8 and the complement of one bit keeps the other
// 31 set. The layer has to be 0 to 31, as a wider shift is undefined.
std::uint32_t bit(int layer) { return 1u << layer; }

// The distances in the case tables below are worked out from the boxes placed here, so moving or
// resizing one means redoing those numbers. car and van are filled afresh for each test.
class QueryTest : public PhysicsTest {
protected:
    // Along +X from the origin: a trigger zone (x 2..4), the car's body with
    // a trigger sensor child (x 5..9) and a roof on another layer (y 0.5..1.5),
    // a van's body (x 9.25..9.75), a wall (x 10..11).
    void SetUp() override {
        // Boxes are given by centre and full size: centre 3 and size 2 put the near face at x = 2.
        // The last argument makes this one a trigger.
        static_box("zone", {3, 0, 0}, {2, 2, 2}, true).set_layer(kZoneLayer);
        engine::GameObject& car_object = object("car", {7, 0, 0});
        car_object.set_layer(kCarLayer);
        box_collider(car_object, {2, 1, 1});
        // Positions are in the world even with a parent: the sensor's centre is x = 7, not 14, and
        // its width of 4 puts its front at x = 5, a metre ahead of the car's own box.
        engine::GameObject& sensor = object("sensor", {7, 0, 0}, &car_object.transform());
        sensor.set_layer(kCarLayer);
        box_collider(sensor, {4, 0.5f, 0.5f}, true);
        // The roof rests on the car's box, whose top is y = 0.5. A ray down from y = 10 meets the
        // roof after 8.5 or, with the roof's layer masked out, the car after 9.5.
        engine::GameObject& roof = object("roof", {7, 1, 0}, &car_object.transform());
        roof.set_layer(kRoofLayer);
        box_collider(roof, {2, 1, 1});
        // One body on the parent takes in the child colliders, so ignoring it drops the car's box
        // and its sensor together, though each keeps its own trigger flag.
        car = &car_object.add_component<engine::Rigidbody>();
        car->use_gravity = false;
        engine::GameObject& van_object = object("van", {9.5f, 0, 0});
        van_object.set_layer(kVanLayer);
        box_collider(van_object, {0.5f, 0.5f, 0.5f});
        van = &van_object.add_component<engine::Rigidbody>();
        van->use_gravity = false;
        static_box("wall", {10.5f, 0, 0}, {1, 4, 4}).set_layer(kWallLayer);
    }
    engine::Rigidbody* car = nullptr;
    engine::Rigidbody* van = nullptr;
};

// filter is a function because the table is built before SetUp has made the car and the van; the
// test calls it with the live bodies. distance is in metres along the ray, whatever the length of
// direction.
struct RayCase {
    const char* name;
    glm::vec3 from;
    glm::vec3 direction;
    float max_distance;
    std::function<QueryFilter(engine::Rigidbody& car, engine::Rigidbody& van)> filter;
    const char* expected;  // name of the collider's object, or "" for no hit
    float distance;
    glm::vec3 normal;
};

QueryFilter plain(engine::Rigidbody&, engine::Rigidbody&) { return {}; }
QueryFilter triggers(engine::Rigidbody&, engine::Rigidbody&) {
    QueryFilter f;
    f.hit_triggers = true;
    return f;
}
QueryFilter layers(std::uint32_t mask, bool hit_triggers = false) {
    QueryFilter f;
    f.layers = mask;
    f.hit_triggers = hit_triggers;
    return f;
}

// Each case on Bullet's path and on the exact one: on these small boxes
// near the origin they agree.
class RaycastTest : public QueryTest,
                    public ::testing::WithParamInterface<std::tuple<RayCase, bool>> {};

TEST_P(RaycastTest, FindsNearest) {
    const auto& [c, exact] = GetParam();
    QueryFilter filter = c.filter(*car, *van);
    filter.exact_boxes = exact;
    // Before any step: colliders made this frame are already there.
    const auto hit = engine::raycast(physics(), c.from, c.direction, c.max_distance, filter);
    if (std::string(c.expected).empty()) {
        // The streamed message is evaluated only when the check fails, which is when hit holds
        // something to dereference.
        EXPECT_FALSE(hit) << "hit " << hit->collider->game_object().name();
        return;
    }
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider->game_object().name(), c.expected);
    EXPECT_EQ(hit->rigidbody, hit->collider->attached_rigidbody());
    EXPECT_NEAR(hit->distance, c.distance, 1e-3f);
    // fraction is the share of max_distance covered: the car at 6 of 50 gives 0.12. The division
    // is sound because the case with a length of 0 has returned above.
    EXPECT_NEAR(hit->fraction, c.distance / c.max_distance, 1e-4f);
    EXPECT_NEAR(glm::length(hit->normal - c.normal), 0.0f, 1e-3f);
    // Normalised because distance is in metres: with direction {3, 0, 0} the point must be at x =
    // 6, not 18.
    const glm::vec3 expected_point = c.from + glm::normalize(c.direction) * c.distance;
    EXPECT_NEAR(glm::length(hit->point - expected_point), 0.0f, 1e-3f);

    // The same segment given by its ends finds the same.
    const auto line = engine::linecast(
        physics(), c.from, c.from + glm::normalize(c.direction) * c.max_distance, filter);
    ASSERT_TRUE(line);
    EXPECT_EQ(line->collider, hit->collider);
    EXPECT_NEAR(line->distance, hit->distance, 1e-3f);
    EXPECT_NEAR(glm::length(line->point - hit->point), 0.0f, 1e-3f);
}

// Distances run from the start to the face entered: the van gives 9.5 - 0.25 = 9.25 from the
// origin, and the wall 10 - 4.5 = 5.5 from x = 4.5, a start past the zone's end and short of the
// sensor.
const RayCase kRays[] = {
    {"skips_trigger", {0, 0, 0}, {1, 0, 0}, 50, plain, "car", 6, {-1, 0, 0}},
    {"trigger_when_asked", {0, 0, 0}, {1, 0, 0}, 50, triggers, "zone", 2, {-1, 0, 0}},
    {"ignores_body",
     {0, 0, 0},
     {1, 0, 0},
     50,
     [](engine::Rigidbody& car, engine::Rigidbody&) { return QueryFilter{}.ignore(&car); },
     "van",
     9.25f,
     {-1, 0, 0}},
    {"ignores_several_bodies",
     {0, 0, 0},
     {1, 0, 0},
     50,
     [](engine::Rigidbody& car, engine::Rigidbody& van) {
         return QueryFilter{}.ignore(&van).ignore(&car);
     },
     "wall",
     10,
     {-1, 0, 0}},
    {"ignores_body_trigger_too",
     {4.5f, 0, 0},
     {1, 0, 0},
     50,
     [](engine::Rigidbody& car, engine::Rigidbody& van) {
         // Triggers are asked for, yet the car's sensor 0.5 ahead must not be hit: ignoring a body
         // covers its triggers. The next case drops the ignore and does hit the sensor.
         QueryFilter f = QueryFilter{}.ignore(&car).ignore(&van);
         f.hit_triggers = true;
         return f;
     },
     "wall",
     5.5f,
     {-1, 0, 0}},
    {"body_trigger_when_asked", {4.5f, 0, 0}, {1, 0, 0}, 50, triggers, "sensor", 0.5f, {-1, 0, 0}},
    {"layer_mask_sees_past_other_layers",
     {0, 0, 0},
     {1, 0, 0},
     50,
     [](engine::Rigidbody&, engine::Rigidbody&) { return layers(bit(kWallLayer)); },
     "wall",
     10,
     {-1, 0, 0}},
    {"layer_mask_of_several",
     {0, 0, 0},
     {1, 0, 0},
     50,
     [](engine::Rigidbody&, engine::Rigidbody&) {
         return layers(bit(kVanLayer) | bit(kWallLayer));
     },
     "van",
     9.25f,
     {-1, 0, 0}},
    {"layer_mask_with_triggers",
     {0, 0, 0},
     {1, 0, 0},
     50,
     [](engine::Rigidbody&, engine::Rigidbody&) { return layers(bit(kZoneLayer), true); },
     "zone",
     2,
     {-1, 0, 0}},
    {"layer_mask_skips_triggers_still",
     {0, 0, 0},
     {1, 0, 0},
     50,
     [](engine::Rigidbody&, engine::Rigidbody&) {
         // The zone's layer is in the mask but hit_triggers stays false. A matching layer alone
         // does not let a trigger through, so the ray goes on to the wall.
         return layers(bit(kZoneLayer) | bit(kWallLayer));
     },
     "wall",
     10,
     {-1, 0, 0}},
    {"no_layers_sees_nothing",
     {0, 0, 0},
     {1, 0, 0},
     50,
     [](engine::Rigidbody&, engine::Rigidbody&) { return layers(0, true); },
     "",
     0,
     {}},
    {"compound_part_on_its_layer", {7, 10, 0}, {0, -1, 0}, 50, plain, "roof", 8.5f, {0, 1, 0}},
    {"compound_part_off_its_layer",
     {7, 10, 0},
     {0, -1, 0},
     50,
     [](engine::Rigidbody&, engine::Rigidbody&) { return layers(~bit(kRoofLayer)); },
     "car",
     9.5f,
     {0, 1, 0}},
    {"direction_need_not_be_unit", {0, 0, 0}, {3, 0, 0}, 50, plain, "car", 6, {-1, 0, 0}},
    {"short_ray_misses", {0, 0, 0}, {1, 0, 0}, 5.5f, plain, "", 0, {}},
    {"from_above", {10.5f, 10, 0}, {0, -1, 0}, 50, plain, "wall", 8, {0, 1, 0}},
    {"away_from_everything", {0, 0, 0}, {-1, 0, 0}, 50, triggers, "", 0, {}},
    {"zero_direction", {0, 0, 0}, {0, 0, 0}, 50, plain, "", 0, {}},
    {"no_length", {0, 0, 0}, {1, 0, 0}, 0, plain, "", 0, {}},
    // From inside the wall: no face to enter, so both paths look past it.
    {"inside_a_box_sees_past_it",
     {10.5f, 0, 0},
     {-1, 0, 0},
     50,
     [](engine::Rigidbody& car, engine::Rigidbody&) { return QueryFilter{}.ignore(&car); },
     "van",
     0.75f,
     {1, 0, 0}},
};

INSTANTIATE_TEST_SUITE_P(Rays, RaycastTest,
                         ::testing::Combine(::testing::ValuesIn(kRays), ::testing::Bool()),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) ? "_exact" : "_bullet");
                         });

TEST_F(PhysicsTest, RaycastSeesBodiesWhereTheyMoved) {
    engine::Rigidbody& body = ball("ball", {0, 10, 0}, 0.5f, false);
    body.set_velocity({0, 0, 10});
    steps(50);  // now near z = 10
    auto hit = engine::raycast(physics(), {0, 10, 20}, {0, 0, -1}, 30.0f);
    ASSERT_TRUE(hit);
    // Measured from the body's actual position, so a slight loss of speed does not matter; 0.5 is
    // the ball's radius. The result is about 20 - 10 - 0.5 = 9.5.
    EXPECT_NEAR(hit->distance, 20.0f - body.transform().position().z - 0.5f, 0.01f);
    EXPECT_EQ(hit->rigidbody, &body);
    // body must not be used after this. The ray below covers z = 20 to z = -10, so it would still
    // find a ball left at its last place or its first.
    world().destroy(body.game_object());
    steps(1);
    EXPECT_FALSE(engine::raycast(physics(), {0, 10, 20}, {0, 0, -1}, 30.0f));
}

// A street-sized slab a kilometre out, as the city's streets are: Bullet's
// ray lands centimetres off its top, the exact path on it.
TEST_F(PhysicsTest, ExactBoxesHitLongThinBoxesWhereTheyAre) {
    // The top is at y = -0.1 + 0.1 = 0 and the slab spans x -6..6 and z 880..1120, so a ray down
    // from y = 0.8 travels 0.8 and lands well away from the edges.
    static_box("street", {0, -0.1f, 1000}, {12, 0.2f, 240});
    const glm::vec3 from(-1.96f, 0.8f, 972.862f);
    QueryFilter exact;
    exact.exact_boxes = true;
    const auto precise = engine::raycast(physics(), from, {0, -1, 0}, 2.0f, exact);
    ASSERT_TRUE(precise);
    EXPECT_EQ(precise->collider->game_object().name(), "street");
    EXPECT_NEAR(precise->distance, 0.8f, 1e-4f);
    EXPECT_NEAR(precise->point.y, 0.0f, 1e-4f);
    EXPECT_NEAR(glm::length(precise->normal - glm::vec3(0, 1, 0)), 0.0f, 1e-5f);

    const auto bullet = engine::raycast(physics(), from, {0, -1, 0}, 2.0f);
    ASSERT_TRUE(bullet);
    // This expects an error of more than a centimetre. A failure means the default path has become
    // accurate for such a slab, not that the query is broken.
    EXPECT_GT(std::abs(bullet->distance - 0.8f), 0.01f)
        << "Bullet's ray is exact here: the slab no longer shows why exact_boxes exists";
}

TEST_F(QueryTest, FilterIgnoresEachBodyOnceAndNoNull) {
    QueryFilter filter;
    // Free slots in ignored hold null, so a search through them must not take a null body for a
    // match.
    EXPECT_FALSE(filter.ignores(nullptr));
    const engine::Rigidbody* a = car;
    const engine::Rigidbody* b = van;
    // Neither the null nor the second a may use up a slot, which leaves a, b, null.
    filter.ignore(nullptr).ignore(a).ignore(a).ignore(b);
    EXPECT_TRUE(filter.ignores(a));
    EXPECT_TRUE(filter.ignores(b));
    EXPECT_FALSE(filter.ignores(nullptr));
    EXPECT_EQ(filter.ignored[0], a);
    EXPECT_EQ(filter.ignored[1], b);
    EXPECT_EQ(filter.ignored[2], nullptr) << "a body ignored twice takes one slot";
}

// Sweeps go along +X, so a flat front face gives the default normal and stops the centre one
// radius short: the car at x = 6 with radius 0.5 gives 5.5. A touch on an edge needs a normal of
// its own.
struct SweepCase {
    const char* name;
    glm::vec3 from;
    float radius;
    float max_distance;
    std::function<QueryFilter(engine::Rigidbody& car, engine::Rigidbody& van)> filter;
    const char* expected;  // "" for no hit
    float distance;        // the centre travelled
    glm::vec3 point;       // where the sphere touches
    glm::vec3 normal{-1, 0, 0};
};

class SphereCastTest : public QueryTest, public ::testing::WithParamInterface<SweepCase> {};

TEST_P(SphereCastTest, FindsFirstTouch) {
    const SweepCase& c = GetParam();
    const auto hit = engine::sphere_cast(physics(), c.from, c.radius, {1, 0, 0}, c.max_distance,
                                         c.filter(*car, *van));
    if (std::string(c.expected).empty()) {
        EXPECT_FALSE(hit) << "hit " << hit->collider->game_object().name();
        return;
    }
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider->game_object().name(), c.expected);
    // Bullet's sweep is good to a few centimetres where it meets an edge.
    constexpr float kNear = 0.03f;
    EXPECT_NEAR(hit->distance, c.distance, kNear);
    EXPECT_NEAR(glm::length(hit->point - c.point), 0.0f, kNear);
    // On a sphere of radius 0.5, a touch point off by 0.03 turns the normal by about 0.03 / 0.5 =
    // 0.06, which the doubled tolerance allows for.
    EXPECT_NEAR(glm::length(hit->normal - c.normal), 0.0f, 2 * kNear);
}

// radius_reaches touches the car's edge at x = 6, z = 0.5. The centre runs 0.4 to the side of it,
// so contact comes sqrt(0.25 - 0.16) = 0.3 before the edge, at x = 5.7, with normal (-0.3, 0, 0.4)
// / 0.5. too_short ends at 5.0, before the 5.5 the car needs, and a radius of 0 finds nothing
// though the car is straight ahead.
INSTANTIATE_TEST_SUITE_P(
    Sweeps, SphereCastTest,
    ::testing::Values(
        SweepCase{"skips_trigger", {0, 0, 0}, 0.5f, 50, plain, "car", 5.5f, {6, 0, 0}},
        SweepCase{"trigger_when_asked", {0, 0, 0}, 0.5f, 50, triggers, "zone", 1.5f, {2, 0, 0}},
        SweepCase{"ignores_several_bodies",
                  {0, 0, 0},
                  0.5f,
                  50,
                  [](engine::Rigidbody& car, engine::Rigidbody& van) {
                      return QueryFilter{}.ignore(&car).ignore(&van);
                  },
                  "wall",
                  9.5f,
                  {10, 0, 0}},
        SweepCase{"layer_mask",
                  {0, 0, 0},
                  0.5f,
                  50,
                  [](engine::Rigidbody&, engine::Rigidbody&) { return layers(bit(kVanLayer)); },
                  "van",
                  8.75f,
                  {9.25f, 0, 0}},
        // 0.2 m clear of the car's side and 0.4 m of the van's: only the wall is in the way.
        SweepCase{"passes_beside", {0, 0, 1.2f}, 0.5f, 50, plain, "wall", 9.5f, {10, 0, 1.2f}},
        SweepCase{"radius_reaches",
                  {0, 0, 0.9f},
                  0.5f,
                  50,
                  plain,
                  "car",
                  5.7f,
                  {6, 0, 0.5f},
                  {-0.6f, 0, 0.8f}},
        SweepCase{"too_short", {0, 0, 0}, 0.5f, 5.0f, plain, "", 0, {}},
        SweepCase{"no_radius", {0, 0, 0}, 0.0f, 50, plain, "", 0, {}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace physics_testing
