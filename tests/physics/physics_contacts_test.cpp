// Touch reports: collision speeds at the contact point, once per touch,
// triggers entering and leaving, and callbacks that change the scene.

#include <cmath>

#include "physics/physics_fixture.h"

namespace physics_testing {
namespace {

using engine::Rigidbody;

// ---- Impact speed -------------------------------------------------------------

struct ImpactCase {
    const char* name;
    enum Setup { onto_ground, head_on, spinning_bar } setup;
    float speed;     // of the mover (each mover for head_on), or of the bar's tip
    float expected;  // relative speed at the contact point before the step
};

class ImpactTest : public PhysicsTest, public ::testing::WithParamInterface<ImpactCase> {
protected:
    // A body with no gravity or drag, so its speed before impact is the one set.
    Rigidbody& coasting(Rigidbody& body) {
        body.use_gravity = false;
        body.angular_drag = 0.0f;
        return body;
    }
};

TEST_P(ImpactTest, RelativeSpeedAtContactPointReportedOnce) {
    const ImpactCase& c = GetParam();
    engine::GameObject* mover = nullptr;
    engine::GameObject* target = nullptr;
    switch (c.setup) {
        case ImpactCase::onto_ground: {
            target = &static_box("ground", {0, 0, 0}, {20, 1, 20});
            Rigidbody& ball_body = coasting(ball("ball", {0, 2, 0}));  // 1 m above
            ball_body.set_velocity({0, -c.speed, 0});
            mover = &ball_body.game_object();
            break;
        }
        case ImpactCase::head_on: {
            Rigidbody& left = coasting(ball("left", {-3, 0, 0}));
            Rigidbody& right = coasting(ball("right", {3, 0, 0}));
            left.set_velocity({c.speed, 0, 0});
            right.set_velocity({-c.speed, 0, 0});
            mover = &left.game_object();
            target = &right.game_object();
            break;
        }
        case ImpactCase::spinning_bar: {
            // A 4 m bar turning about its centre; its -X end swings into the
            // wall's face at z = 1.5 moving at the tip's speed.
            target = &static_box("wall", {-2, 0, 2}, {4, 4, 1});
            engine::GameObject& bar = object("bar", {0, 0, 0});
            box_collider(bar, {4, 0.1f, 0.1f});
            Rigidbody& body = coasting(bar.add_component<Rigidbody>());
            body.set_angular_velocity({0, c.speed / 2.0f, 0});
            mover = &bar;
            break;
        }
    }
    ContactLog& mover_log = mover->add_component<ContactLog>();
    ContactLog& target_log = target->add_component<ContactLog>();

    steps(100);
    ASSERT_EQ(mover_log.count(Report::collision_enter), 1);
    ASSERT_EQ(target_log.count(Report::collision_enter), 1);
    const engine::Collision& seen_by_mover = mover_log.reports[0].hit;
    const engine::Collision& seen_by_target = target_log.reports[0].hit;
    EXPECT_NEAR(seen_by_mover.relative_speed, c.expected, 0.01f * c.expected);
    EXPECT_NEAR(seen_by_target.relative_speed, c.expected, 0.01f * c.expected);
    // Each side sees the other's velocity relative to its own.
    EXPECT_NEAR(glm::length(seen_by_mover.relative_velocity + seen_by_target.relative_velocity),
                0.0f, 1e-4f);
    EXPECT_EQ(seen_by_mover.game_object, target);
    EXPECT_EQ(seen_by_target.game_object, mover);
    EXPECT_EQ(seen_by_target.rigidbody, mover->get_component<Rigidbody>());
    EXPECT_EQ(seen_by_target.collider, mover->get_component<engine::Collider>());

    if (c.setup == ImpactCase::onto_ground) {
        // The ground sees the ball coming down; the ball sees the ground coming up.
        EXPECT_LT(seen_by_target.relative_velocity.y, 0.0f);
        EXPECT_EQ(seen_by_mover.rigidbody, nullptr);
        // Between the surfaces; a fast ball is found some way into the ground.
        EXPECT_LE(seen_by_mover.point.y, 0.51f);
        EXPECT_GE(seen_by_mover.point.y, 0.5f - c.speed * engine::Time::kFixedDeltaTime)
            << seen_by_mover.point.y;
    }
    if (c.setup == ImpactCase::spinning_bar) {
        EXPECT_NEAR(seen_by_mover.point.z, 1.5f, 0.05f);  // at the wall's face
    }
}

INSTANTIATE_TEST_SUITE_P(
    Speeds, ImpactTest,
    ::testing::Values(ImpactCase{"ground_slow", ImpactCase::onto_ground, 1.0f, 1.0f},
                      ImpactCase{"ground_4", ImpactCase::onto_ground, 4.0f, 4.0f},
                      ImpactCase{"ground_fast", ImpactCase::onto_ground, 12.0f, 12.0f},
                      ImpactCase{"ground_very_fast", ImpactCase::onto_ground, 30.0f, 30.0f},
                      ImpactCase{"head_on", ImpactCase::head_on, 5.0f, 10.0f},
                      ImpactCase{"spinning_bar", ImpactCase::spinning_bar, 6.0f, 6.0f}),
    [](const auto& info) { return std::string(info.param.name); });

// With gravity the speed before impact is the one at the start of the impact
// step, which fixed_update() sees last before the report.
class VelocityProbe : public engine::Component {
public:
    Rigidbody* body = nullptr;
    float last_speed = 0.0f;
    float speed_at_report = -1.0f;
    void fixed_update() { last_speed = glm::length(body->velocity()); }
    void on_collision_enter(const engine::Collision& hit) {
        speed_at_report = last_speed;
        reported = hit.relative_speed;
    }
    float reported = -1.0f;
};

TEST_F(PhysicsTest, FallingImpactMatchesSpeedBeforeTheStep) {
    static_box("ground", {0, 0, 0}, {20, 1, 20});
    Rigidbody& body = ball("ball", {0, 7.3f, 0});
    VelocityProbe& probe = body.game_object().add_component<VelocityProbe>();
    probe.body = &body;
    steps(100);
    ASSERT_GT(probe.speed_at_report, 5.0f);
    EXPECT_NEAR(probe.reported, probe.speed_at_report, 0.01f * probe.speed_at_report);
}

TEST_F(PhysicsTest, NewTouchAfterSeparationReportsAgain) {
    static_box("ground", {0, 0, 0}, {20, 1, 20});
    Rigidbody& body = ball("ball", {0, 2, 0});
    ContactLog& log = body.game_object().add_component<ContactLog>();
    steps(200);  // lands, rests, falls asleep
    EXPECT_EQ(log.count(Report::collision_enter), 1);
    EXPECT_TRUE(body.sleeping());

    body.transform().set_position({0, 3, 0});
    steps(5);
    EXPECT_EQ(log.count(Report::collision_enter), 1);  // in the air
    steps(100);
    EXPECT_EQ(log.count(Report::collision_enter), 2);
}

// Reports reach the collider's object and its rigidbody's object; colliders of
// one body never report touching each other.
TEST_F(PhysicsTest, ReportsReachColliderAndBodyObjects) {
    static_box("ground", {0, 0, 0}, {20, 1, 20});
    engine::GameObject& cart = object("cart", {0, 2, 0});
    Rigidbody& body = cart.add_component<Rigidbody>();
    engine::GameObject& left = object("left wheel", {-1, 2, 0}, &cart.transform());
    engine::GameObject& right = object("right wheel", {1, 2, 0}, &cart.transform());
    left.add_component<engine::SphereCollider>();
    right.add_component<engine::SphereCollider>();
    engine::GameObject& sensor = object("sensor", {0, 2, 0}, &cart.transform());
    box_collider(sensor, {3, 1.2f, 1}, true);  // overlaps both wheels, and the ground once down
    ContactLog& cart_log = cart.add_component<ContactLog>();
    ContactLog& left_log = left.add_component<ContactLog>();
    ContactLog& sensor_log = sensor.add_component<ContactLog>();

    steps(150);
    EXPECT_NEAR(cart.transform().position().y, 1.0f, 0.03f);  // both wheels on the ground
    EXPECT_EQ(left_log.count(Report::collision_enter), 1);
    EXPECT_EQ(cart_log.count(Report::collision_enter), 2);  // one per wheel
    ASSERT_FALSE(left_log.reports.empty());
    EXPECT_EQ(left_log.reports[0].other_name, "ground");
    for (const Report& r : cart_log.reports) EXPECT_EQ(r.other_name, "ground");
    // The sensor saw the ground only, never the wheels of its own body.
    ASSERT_EQ(sensor_log.count(Report::trigger_enter), 1);
    EXPECT_EQ(sensor_log.reports[0].other_name, "ground");
    EXPECT_EQ(left.get_component<engine::Collider>()->attached_rigidbody(), &body);
}

// ---- Triggers --------------------------------------------------------------------

TEST_F(PhysicsTest, TriggerEnterAndExitOnceEachWithTags) {
    engine::GameObject& gate = static_box("gate", {0, 0, 0}, {1, 4, 4}, true);
    gate.set_tag("Finish");
    Rigidbody& car = ball("car", {-4, 0, 0}, 0.5f, false);
    car.game_object().set_tag("Player");
    car.set_velocity({4, 0, 0});
    ContactLog& car_log = car.game_object().add_component<ContactLog>();
    ContactLog& gate_log = gate.add_component<ContactLog>();

    steps(50);  // enters at 0.75 s, inside until 1.25 s
    EXPECT_EQ(car_log.count(Report::trigger_enter), 1);
    EXPECT_EQ(car_log.count(Report::trigger_exit), 0);
    steps(100);
    EXPECT_EQ(car_log.count(Report::trigger_enter), 1);
    EXPECT_EQ(car_log.count(Report::trigger_exit), 1);
    EXPECT_EQ(gate_log.count(Report::trigger_enter), 1);
    EXPECT_EQ(gate_log.count(Report::trigger_exit), 1);
    EXPECT_EQ(car_log.count(Report::collision_enter) + gate_log.count(Report::collision_enter), 0);
    ASSERT_EQ(car_log.reports.size(), 2u);
    EXPECT_EQ(car_log.reports[0].other_tag, "Finish");
    EXPECT_EQ(gate_log.reports[0].other_tag, "Player");
    EXPECT_EQ(gate_log.reports[1].other, car.game_object().get_component<engine::Collider>());
    // Passing through did not slow it.
    EXPECT_NEAR(car.velocity().x, 4.0f, 1e-4f);
}

TEST_F(PhysicsTest, TriggerOnTheRoadDoesNotBlock) {
    static_box("ground", {0, 0, 0}, {20, 1, 20});         // top at 0.5
    static_box("zone", {0, 1.0f, 0}, {20, 1, 20}, true);  // lies on it, top at 1.5
    Rigidbody& body = ball("ball", {0, 4, 0});
    steps(150);
    EXPECT_NEAR(body.transform().position().y, 1.0f, 0.02f);
}

// A kinematic body's trigger meets static solids; a static trigger meets a
// kinematic body's solid.
TEST_F(PhysicsTest, KinematicBodiesMeetTriggersAndStaticSolids) {
    static_box("wall", {5, 0, 0}, {1, 4, 4});
    engine::GameObject& zone = static_box("zone", {0, 0, 0}, {1, 4, 4}, true);
    engine::GameObject& mover = object("mover", {-3, 0, 0});
    box_collider(mover, {1, 1, 1});
    engine::GameObject& feeler = object("feeler", {-3, 0, 0}, &mover.transform());
    box_collider(feeler, {1.5f, 1.5f, 1.5f}, true);
    mover.add_component<Rigidbody>().is_kinematic = true;
    ContactLog& mover_log = mover.add_component<ContactLog>();
    ContactLog& zone_log = zone.add_component<ContactLog>();
    for (int i = 0; i < 80; ++i) {
        mover.transform().set_position({-3.0f + 0.1f * static_cast<float>(i + 1), 0, 0});
        steps(1);
    }
    EXPECT_EQ(zone_log.count(Report::trigger_enter), 2);  // the solid and the feeler
    int met_wall = 0;
    for (const Report& r : mover_log.reports) met_wall += r.other_name == "wall" ? 1 : 0;
    EXPECT_EQ(met_wall, 1);  // through the feeler; solid kinematic and static do not touch
}

// ---- Disabled colliders and callbacks that change the scene ---------------------------

struct DisabledCase {
    const char* name;
    bool trigger;
};

class DisabledColliderTest : public PhysicsTest,
                             public ::testing::WithParamInterface<DisabledCase> {};

TEST_P(DisabledColliderTest, NeitherCollidesNorTriggers) {
    engine::GameObject& floor = static_box("floor", {0, 0, 0}, {20, 1, 20}, GetParam().trigger);
    floor.get_component<engine::BoxCollider>()->set_enabled(false);
    ContactLog& floor_log = floor.add_component<ContactLog>();
    Rigidbody& body = ball("ball", {0, 3, 0});
    ContactLog& ball_log = body.game_object().add_component<ContactLog>();
    steps(60);
    EXPECT_LT(body.transform().position().y, -2.0f);  // fell through
    EXPECT_TRUE(floor_log.reports.empty());
    EXPECT_TRUE(ball_log.reports.empty());

    // Enabled again it works, so the disabled state was what kept it out.
    floor.get_component<engine::BoxCollider>()->set_enabled(true);
    body.transform().set_position({0, 3, 0});
    body.set_velocity({0, 0, 0});
    steps(60);
    EXPECT_EQ(floor_log.count(GetParam().trigger ? Report::trigger_enter : Report::collision_enter),
              1);
}

INSTANTIATE_TEST_SUITE_P(Kinds, DisabledColliderTest,
                         ::testing::Values(DisabledCase{"solid", false},
                                           DisabledCase{"trigger", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsTest, DisablingInsideATriggerEndsWithoutExitAndReentersOnEnable) {
    engine::GameObject& zone = static_box("zone", {0, 0, 0}, {4, 4, 4}, true);
    Rigidbody& body = ball("ball", {0, 0, 0}, 0.5f, false);
    ContactLog& zone_log = zone.add_component<ContactLog>();
    steps(5);
    ASSERT_EQ(zone_log.count(Report::trigger_enter), 1);
    auto* sphere = body.game_object().get_component<engine::Collider>();
    sphere->set_enabled(false);
    steps(5);
    sphere->set_enabled(true);
    steps(5);
    EXPECT_EQ(zone_log.count(Report::trigger_exit), 0);
    EXPECT_EQ(zone_log.count(Report::trigger_enter), 2);
}

struct ReactionCase {
    const char* name;
    // What the first side to hear of the touch does to the other side.
    void (*act)(engine::World& world, engine::Collider& other);
};

class ReactionTest : public PhysicsTest, public ::testing::WithParamInterface<ReactionCase> {};

// Whichever side hears first changes the other; the other then hears
// nothing, and later steps and frames run on safely.
TEST_P(ReactionTest, OtherSideStopsReceiving) {
    engine::GameObject& ground = static_box("ground", {0, 0, 0}, {20, 1, 20});
    Rigidbody& body = ball("ball", {0, 2, 0});
    // Touching down in the same step, so deliveries go on after the change.
    static_box("platform", {30, 0, 0}, {4, 1, 4});
    Rigidbody& other_ball = ball("other ball", {30, 2, 0});
    // Counted out here: the logs may be destroyed with their objects.
    int heard = 0;
    auto react = [&](ContactLog&, const Report& r) {
        ++heard;
        GetParam().act(world(), *r.other);
    };
    ground.add_component<ContactLog>().react = react;
    body.game_object().add_component<ContactLog>().react = react;
    ContactLog& other_log = other_ball.game_object().add_component<ContactLog>();
    steps(100);
    EXPECT_EQ(heard, 1);
    EXPECT_EQ(other_log.reports.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, ReactionTest,
    ::testing::Values(
        ReactionCase{"disable_collider",
                     [](engine::World&, engine::Collider& c) { c.set_enabled(false); }},
        ReactionCase{"destroy_collider",
                     [](engine::World& w, engine::Collider& c) { w.destroy(c); }},
        ReactionCase{"destroy_object",
                     [](engine::World& w, engine::Collider& c) { w.destroy(c.game_object()); }},
        ReactionCase{
            "deactivate_object",
            [](engine::World&, engine::Collider& c) { c.game_object().set_active(false); }}),
    [](const auto& info) { return std::string(info.param.name); });

// A second shape of a body that keeps its reports to its own object: the
// body's owner hears each trigger once, through its own collider only.
TEST_F(PhysicsTest, ShapeWithoutBodyReportsTellsOnlyItsOwnObject) {
    engine::GameObject& pond = static_box("pond", {0, 0, 0}, {4, 4, 4}, true);
    Rigidbody& car = ball("car", {-5, 0, 0}, 0.5f, false);
    engine::GameObject& shape = object("shape", {-5, 0, 0}, &car.transform());
    shape.set_tag("Vehicle");
    auto& extra = shape.add_component<engine::SphereCollider>();
    extra.report_to_body = false;
    ContactLog& car_log = car.game_object().add_component<ContactLog>();
    ContactLog& shape_log = shape.add_component<ContactLog>();
    ContactLog& pond_log = pond.add_component<ContactLog>();
    car.set_velocity({4, 0, 0});
    steps(60);
    EXPECT_EQ(car_log.count(Report::trigger_enter), 1);
    EXPECT_EQ(shape_log.count(Report::trigger_enter), 1);
    EXPECT_EQ(pond_log.count(Report::trigger_enter), 2) << "the pond sees both shapes";
}

// Colliders switched off and on, and turned into triggers, while they run.
TEST_F(PhysicsTest, CollidersSwitchOffOnAndToTriggersAtRunTime) {
    static_box("ground", {0, -0.5f, 0}, {20, 1, 20});
    Rigidbody& a = ball("a", {0, 2, 0});
    steps(100);
    EXPECT_NEAR(a.transform().position().y, 0.5f, 0.05f) << "rests on the ground";
    a.game_object().get_component<engine::Collider>()->set_enabled(false);
    steps(10);
    EXPECT_LT(a.transform().position().y, 0.3f) << "falls through without a collider";
    a.game_object().get_component<engine::Collider>()->set_enabled(true);
    a.transform().set_position({0, 2, 0});
    a.set_velocity({0, 0, 0});
    steps(100);
    EXPECT_NEAR(a.transform().position().y, 0.5f, 0.05f) << "solid again";
    world().find("ground")->get_component<engine::Collider>()->is_trigger = true;
    steps(10);
    EXPECT_LT(a.transform().position().y, 0.3f) << "a trigger pushes nothing";
}

}  // namespace
}  // namespace physics_testing
