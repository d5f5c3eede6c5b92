// Bodies and colliders joining and leaving at run time, compound bodies,
// scene files and bad content.

#include <btBulletDynamicsCommon.h>

#include <limits>
#include <string>

#include "physics/physics_fixture.h"
#include "platform/mesh/mesh_filter.h"
#include "support/test_world.h"

namespace physics_testing {
namespace {

using engine::Rigidbody;

// Takes one box from static to dynamic and back by adding and destroying its Rigidbody, while the
// collider stays in place throughout.
TEST_F(PhysicsTest, RigidbodyAddedAndDestroyedAtRunTime) {
    engine::GameObject& crate = static_box("crate", {0, 5, 0}, {1, 1, 1});
    steps(20);
    EXPECT_FLOAT_EQ(crate.transform().position().y, 5.0f);  // static: stays in the air

    Rigidbody& body = crate.add_component<Rigidbody>();
    steps(20);
    const float falling = crate.transform().position().y;
    EXPECT_LT(falling, 4.5f);
    EXPECT_EQ(crate.get_component<engine::Collider>()->attached_rigidbody(), &body);

    // Destroys the component alone; the crate and its collider live on and must return to being
    // static.
    world().destroy(body);
    steps(20);
    // Static again where it was left, and still solid.
    EXPECT_NEAR(crate.transform().position().y, falling, 0.5f);
    // The height is read again after the 20 steps, so any last movement around the removal,
    // allowed up to 0.5 m above, does not upset the exact comparison that follows.
    const float held = crate.transform().position().y;
    steps(20);
    EXPECT_FLOAT_EQ(crate.transform().position().y, held);
    EXPECT_EQ(crate.get_component<engine::Collider>()->attached_rigidbody(), nullptr);
    Rigidbody& dropped = ball("dropped", {0, held + 3, 0});
    steps(100);
    // Half the crate's height plus the ball's radius: 0.5 + 0.5 = 1 above the crate's centre.
    EXPECT_NEAR(dropped.transform().position().y, held + 1.0f, 0.03f);
}

TEST_F(PhysicsTest, ColliderAddedAndDestroyedAtRunTime) {
    Rigidbody& body = ball("ball", {0, 10, 0});
    steps(10);
    // The floor appears while the ball is already falling, so the collider has to join a running
    // simulation. Its top is at 0.5, which puts the resting ball's centre at 1.
    engine::GameObject& floor = object("floor", {0, 0, 0});
    engine::BoxCollider& box = box_collider(floor, {20, 1, 20});
    steps(150);
    EXPECT_NEAR(body.transform().position().y, 1.0f, 0.03f);

    // The ball is at rest by now, so its fall also needs the loss of its support to set a resting
    // body moving again.
    world().destroy(box);
    steps(30);
    EXPECT_LT(body.transform().position().y, 0.0f);
}

TEST_F(PhysicsTest, DeactivatedBodyLeavesAndComesBack) {
    static_box("ground", {0, 0, 0}, {20, 1, 20});
    Rigidbody& body = ball("ball", {0, 6, 0});
    steps(10);
    body.game_object().set_active(false);
    const float held = body.transform().position().y;
    // Starts straight above the inactive ball, so it would be stopped there if that ball were
    // still solid.
    Rigidbody& faller = ball("faller", {0, held + 3, 0});
    steps(100);
    EXPECT_FLOAT_EQ(body.transform().position().y, held);
    EXPECT_NEAR(faller.transform().position().y, 1.0f, 0.03f);  // fell through the inactive one

    // Moved aside, still over the ground, because the returning ball comes down at x = 0. Left
    // there, the faller would hold it up near 2 instead of 1.
    faller.transform().set_position({5, 1, 0});
    body.game_object().set_active(true);
    steps(150);
    EXPECT_NEAR(body.transform().position().y, 1.0f, 0.03f);
}

// Children with offsets make one body; a ray or a touch names the child hit.
TEST_F(PhysicsTest, CompoundBodyNamesTheChildColliders) {
    static_box("ground", {0, 0, 0}, {20, 1, 20});
    engine::GameObject& dumbbell = object("dumbbell", {0, 3, 0});
    dumbbell.transform().set_local_scale({2, 2, 2});  // children's offsets and sizes double
    engine::GameObject& left = object("left", {0, 0, 0}, &dumbbell.transform());
    // Replaces the world position given to object(). Under the parent's scale of 2, the local -1
    // puts this sphere 2 m to the left, and its radius of 0.25 becomes 0.5.
    left.transform().set_local_position({-1, 0, 0});
    left.add_component<engine::SphereCollider>().radius = 0.25f;
    engine::GameObject& right = object("right", {0, 0, 0}, &dumbbell.transform());
    right.transform().set_local_position({1, 0, 0});
    right.add_component<engine::SphereCollider>().radius = 0.25f;
    // The body goes on the parent, which has no collider of its own, after both child colliders
    // exist; it has to gather them from below.
    Rigidbody& body = dumbbell.add_component<Rigidbody>();
    ContactLog& right_log = right.add_component<ContactLog>();

    steps(150);
    EXPECT_NEAR(dumbbell.transform().position().y, 1.0f, 0.03f);  // radius 0.5 at scale 2
    // Both ends land together, so the dumbbell must stay level; a tilt would mean that the
    // children's offsets or masses were not balanced.
    EXPECT_NEAR(dumbbell.transform().up().y, 1.0f, 1e-3f);
    ASSERT_EQ(right_log.count(Report::collision_enter), 1);
    EXPECT_EQ(right_log.reports[0].other_name, "ground");

    const glm::vec3 at_right = right.transform().position();
    // The ray starts 5 m above the sphere's centre and meets its top 0.5 m earlier, hence the
    // distance of 4.5.
    auto hit = engine::raycast(physics(), at_right + glm::vec3(0, 5, 0), {0, -1, 0}, 10.0f);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider, right.get_component<engine::Collider>());
    EXPECT_EQ(hit->collider->attached_rigidbody(), &body);
    EXPECT_NEAR(hit->distance, 4.5f, 0.01f);
    hit = engine::raycast(physics(), left.transform().position() + glm::vec3(0, 5, 0), {0, -1, 0},
                          10.0f);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider, left.get_component<engine::Collider>());
}

struct MeshCase {
    const char* name;
    bool kinematic_body;  // the mesh moves with a kinematic body
};

class MeshColliderTest : public PhysicsTest, public ::testing::WithParamInterface<MeshCase> {};

// Runs the same landing on a static mesh and on one owned by a kinematic body, then edits the
// triangles under the resting ball.
TEST_P(MeshColliderTest, BallLandsOnTheFiltersTriangles) {
    testing_support::LogCapture log;
    engine::GameObject& ramp = object("ramp", {0, 0, 0});
    auto& filter = ramp.add_component<engine::MeshFilter>();
    filter.shape = "plane";
    filter.size = {10, 0, 10};
    // Makes the mesh from the shape and size set above; the collider added next takes its
    // triangles from this filter.
    filter.rebuild();
    ramp.add_component<engine::MeshCollider>();
    if (GetParam().kinematic_body) ramp.add_component<Rigidbody>().is_kinematic = true;
    Rigidbody& body = ball("ball", {0, 3, 0});
    steps(150);
    EXPECT_NEAR(body.transform().position().y, 0.5f, 0.03f);
    // An empty log shows that a kinematic owner is accepted without complaint, unlike a dynamic
    // one. The message after << is evaluated on failure only, so front() is not called on an empty
    // list.
    EXPECT_TRUE(log.lines().empty()) << log.lines().front();

    // Code edits the mesh in place and bumps its revision: the ground drops 1 m.
    for (glm::vec3& p : filter.mesh->positions) p.y -= 1.0f;
    // The bounds are derived from the positions, so they are brought up to date before the new
    // revision announces the edit.
    filter.mesh->recalculate_bounds();
    ++filter.mesh->revision;
    steps(100);
    // The plane is now at -1 and the radius is 0.5, so the centre settles at -0.5. The ball was
    // resting, so it must also notice that its support has moved.
    EXPECT_NEAR(body.transform().position().y, -0.5f, 0.03f);
}

INSTANTIATE_TEST_SUITE_P(Owners, MeshColliderTest,
                         ::testing::Values(MeshCase{"static", false}, MeshCase{"kinematic", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Public fields set by code reach the simulation at the next step.
TEST_F(PhysicsTest, FieldsSetByCodeTakeEffect) {
    engine::GameObject& shelf = static_box("shelf", {0, 0, 0}, {4, 1, 4});
    // Starts exactly touching the shelf: top at 0.5 plus radius 0.5. It can settle and fall asleep
    // without a drop.
    Rigidbody& body = ball("ball", {0, 1, 0});
    steps(200);
    ASSERT_NEAR(body.transform().position().y, 1.0f, 0.03f);
    // Sleep is required here, because otherwise the fall below would not prove that changing the
    // shelf wakes the ball.
    ASSERT_TRUE(body.sleeping());

    shelf.get_component<engine::BoxCollider>()->is_trigger = true;
    steps(40);
    EXPECT_LT(body.transform().position().y, 0.0f);  // woken, and falls through now

    body.use_gravity = false;
    // Switching gravity off does not stop a falling body, so its speed is cleared as well before
    // the height is held.
    body.set_velocity({0, 0, 0});
    const float held = body.transform().position().y;
    steps(20);
    EXPECT_NEAR(body.transform().position().y, held, 1e-4f);

    body.mass = 5.0f;
    steps(1);
    // Bullet keeps the inverse of the mass, so a mass of 5 is stored as 0.2 and turned back here.
    // One step is enough for the field to arrive.
    EXPECT_NEAR(1.0f / body.bullet_body()->getInvMass(), 5.0f, 1e-4f);
}

TEST_F(PhysicsTest, SceneFileFieldsReachTheComponents) {
    const auto roots = build(R"({"objects": [
        {"name": "ground", "position": [0, 0, 0],
         "components": {"BoxCollider": {"size": [20, 1, 20]}}},
        {"name": "zone", "position": [0, 2, 0],
         "components": {"BoxCollider": {"size": [20, 1, 20], "is_trigger": true}}},
        {"name": "crate", "position": [0, 6, 0],
         "components": {
            "BoxCollider": {"size": [1, 2, 1], "center": [0, 1, 0]},
            "Rigidbody": {"mass": 3, "is_kinematic": false, "use_gravity": true,
                          "drag": 0.1, "angular_drag": 0.2, "center_of_mass": [0, 0.5, 0]}}},
        {"name": "pin", "position": [5, 6, 0],
         "components": {"SphereCollider": {"radius": 0.25},
                        "CapsuleCollider": {"radius": 0.2, "height": 1.5},
                        "Rigidbody": {"is_kinematic": true}}}
    ]})");
    // Stops the test if the scene was rejected, since build() then returns an empty list and the
    // indexing below would run past its end.
    ASSERT_EQ(roots.size(), 4u);
    steps(200);
    // The box's centre sits 1 m above the origin, so the origin rests on the ground's top.
    EXPECT_NEAR(roots[2]->transform().position().y, 0.5f, 0.03f);
    // The pin also carries two colliders on one object, and neither they nor gravity may move it.
    EXPECT_FLOAT_EQ(roots[3]->transform().position().y, 6.0f);  // kinematic
    const Rigidbody* crate = roots[2]->get_component<Rigidbody>();
    EXPECT_FLOAT_EQ(crate->mass, 3.0f);
    EXPECT_FLOAT_EQ(crate->angular_drag, 0.2f);
    // The fields above show that the file was read; this shows that the mass also reached the
    // Bullet body.
    EXPECT_NEAR(1.0f / crate->bullet_body()->getInvMass(), 3.0f, 1e-4f);
}

struct BadCase {
    const char* name;
    // A plain function pointer, which the lambdas in the table convert to because they capture
    // nothing.
    void (*make)(PhysicsTest& t, engine::World& world);
    const char* logged;  // a fragment of the one line expected
};

// Makes the two protected helpers public so that the table's lambdas can call them. Their cast
// from PhysicsTest is valid because the test passes itself, a BadContentTest.
class BadContentTest : public PhysicsTest, public ::testing::WithParamInterface<BadCase> {
public:
    using PhysicsTest::ball;
    using PhysicsTest::object;
};

// The capture starts before the bad content is made, so a complaint is caught whether it comes at
// once or during a step. Running 100 steps shows that it is not repeated on each one; lines
// without the expected fragment are not counted.
TEST_P(BadContentTest, LogsOnceAndRunsOn) {
    testing_support::LogCapture log;
    GetParam().make(*this, world());
    steps(100);
    int lines = 0;
    for (const std::string& line : log.lines()) {
        lines += line.find(GetParam().logged) != std::string::npos ? 1 : 0;
    }
    EXPECT_EQ(lines, 1) << "expected one line with: " << GetParam().logged;
}

INSTANTIATE_TEST_SUITE_P(
    Content, BadContentTest,
    ::testing::Values(
        BadCase{"negative_box",
                [](PhysicsTest& t, engine::World&) {
                    static_cast<BadContentTest&>(t)
                        .object("wall", {0, 0, 0})
                        .add_component<engine::BoxCollider>()
                        .size = {1, -2, 1};
                },
                "BoxCollider on wall: size must be positive"},
        BadCase{"zero_scale_sphere",
                [](PhysicsTest& t, engine::World&) {
                    auto& o = static_cast<BadContentTest&>(t).object("flat", {0, 0, 0});
                    // The radius field keeps its default; it is the scale of 0 that brings the
                    // sphere's size in the world to 0.
                    o.transform().set_local_scale({0, 0, 0});
                    o.add_component<engine::SphereCollider>();
                },
                "SphereCollider on flat: radius must be positive"},
        BadCase{"mesh_without_filter",
                [](PhysicsTest& t, engine::World&) {
                    // The object has no MeshFilter, so the collider finds no mesh to take
                    // triangles from.
                    static_cast<BadContentTest&>(t)
                        .object("rock", {0, 0, 0})
                        .add_component<engine::MeshCollider>();
                },
                "MeshCollider on rock: no triangles"},
        BadCase{"mesh_on_dynamic_body",
                [](PhysicsTest& t, engine::World&) {
                    auto& o = static_cast<BadContentTest&>(t).object("boulder", {0, 0, 0});
                    auto& filter = o.add_component<engine::MeshFilter>();
                    filter.shape = "box";
                    filter.rebuild();
                    o.add_component<engine::MeshCollider>();
                    // Left dynamic, which is what gets the mesh refused; the same pair with
                    // is_kinematic set works in MeshColliderTest.
                    o.add_component<Rigidbody>();
                },
                "MeshCollider on boulder: a triangle mesh cannot move with the dynamic"},
        BadCase{"zero_mass",
                [](PhysicsTest& t, engine::World&) {
                    static_cast<BadContentTest&>(t).ball("feather", {0, 0, 0}).mass = 0.0f;
                },
                "Rigidbody on feather: mass must be positive"},
        BadCase{"nan_mass",
                [](PhysicsTest& t, engine::World&) {
                    // Every ordered comparison with NaN is false, so a check written as mass <= 0
                    // would let it through. This case and the NaN radius below guard against that.
                    static_cast<BadContentTest&>(t).ball("ghost", {0, 0, 0}).mass =
                        std::numeric_limits<float>::quiet_NaN();
                },
                "Rigidbody on ghost: mass must be positive"},
        BadCase{"nan_radius",
                [](PhysicsTest& t, engine::World&) {
                    static_cast<BadContentTest&>(t)
                        .object("blob", {0, 0, 0})
                        .add_component<engine::SphereCollider>()
                        .radius = std::numeric_limits<float>::quiet_NaN();
                },
                "SphereCollider on blob: radius must be positive"}),
    [](const auto& info) { return std::string(info.param.name); });

// A collider fixed after a bad start joins.
TEST_F(PhysicsTest, FixedColliderJoins) {
    engine::GameObject& floor = object("floor", {0, 0, 0});
    engine::BoxCollider& box = box_collider(floor, {20, -1, 20});
    Rigidbody& body = ball("ball", {0, 3, 0});
    // Gives the bad size time to be seen and refused while the ball is still well above the floor.
    steps(5);
    // Correcting the field is enough; the collider is not added again. With its top at 0.5, the
    // floor then stops the ball at 1.
    box.size = {20, 1, 20};
    steps(150);
    EXPECT_NEAR(body.transform().position().y, 1.0f, 0.03f);
}

}  // namespace
}  // namespace physics_testing
