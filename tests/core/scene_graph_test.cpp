/*
 * Exercises the engine's object tree: destruction, activation and component callbacks, lookups by
 * name and tag, and the transform's parenting and rotations. The fixture tests build a few objects
 * and move time on by calling run_frame with a length they choose. Checks placed between those
 * calls tell what takes effect at once from what waits for a frame. The Euler test needs no world
 * and calls the conversion functions directly.
 */
#include <gtest/gtest.h>

#include <glm/gtc/epsilon.hpp>
#include <string>
#include <vector>

#include "platform/core/world.h"
#include "support/test_world.h"

namespace {

using engine::Component;
using engine::GameObject;

// The counts live in the component itself, so a test may read them only while it exists; after a
// destroy, tests ask a handle or a lookup instead.
class Counter : public Component {
public:
    int awakes = 0, starts = 0, updates = 0;
    void awake() { ++awakes; }
    void start() { ++starts; }
    void update() { ++updates; }
};

// Has no state or callbacks, for tests where only a component's presence, address or order
// matters.
class Marker : public Component {};

bool near(const glm::vec3& a, const glm::vec3& b, float eps = 1e-4f) {
    return glm::all(glm::epsilonEqual(a, b, eps));
}

// GoogleTest constructs this anew for each TEST_F, so object counts and tag lists hold only what
// that test made.
class SceneGraphTest : public ::testing::Test {
protected:
    engine::World& world() { return fixture.world(); }
    testing_support::TestWorld fixture;
};

TEST_F(SceneGraphTest, HandlesEmptyWhenTheTargetGoesAtTheEndOfTheFrame) {
    GameObject& parent = world().create_object("parent");
    GameObject& child = world().create_object("child", &parent.transform());
    Counter& counter = child.add_component<Counter>();
    // Handles are taken before the destroy because the references can't be used once the frame has
    // removed the objects.
    engine::Handle<GameObject> child_handle = child.handle();
    engine::Handle<Counter> counter_handle = counter.handle_as<Counter>();

    world().destroy(parent);
    EXPECT_TRUE(child_handle) << "still there until the frame ends";
    world().run_frame(0.01f);
    EXPECT_FALSE(child_handle) << "children go with their parent";
    EXPECT_FALSE(counter_handle);
    // No handle watches the parent, so the zero count is what shows that it went too.
    EXPECT_EQ(world().object_count(), 0u);
}

TEST_F(SceneGraphTest, DestroyAfterADelayOfGameTime) {
    GameObject& object = world().create_object("timed");
    engine::Handle<GameObject> handle = object.handle();
    // The delay runs on scaled time: 0.6 counts, the 5 second frame at scale 0 adds nothing, and
    // 0.4 more reaches 1.0.
    world().destroy(object, 1.0f);
    world().run_frame(0.6f);
    world().time().time_scale = 0.0f;
    world().run_frame(5.0f);
    EXPECT_TRUE(handle);
    world().time().time_scale = 1.0f;
    world().run_frame(0.4f);
    EXPECT_FALSE(handle);
}

TEST_F(SceneGraphTest, DestroyingAComponentKeepsItsObject) {
    GameObject& object = world().create_object("object");
    Counter& counter = object.add_component<Counter>();
    object.add_component<Marker>();
    world().run_frame(0.01f);
    world().destroy(counter);
    world().run_frame(0.01f);
    EXPECT_EQ(object.get_component<Counter>(), nullptr);
    EXPECT_NE(object.get_component<Marker>(), nullptr);
    // The one entry left is the Marker: a destroyed component leaves no empty slot, and the
    // transform isn't counted in this list.
    EXPECT_EQ(object.components().size(), 1u);
}

TEST_F(SceneGraphTest, InactiveObjectsWakeAndStartWhenActivated) {
    GameObject& parent = world().create_object("parent");
    parent.set_active(false);
    GameObject& child = world().create_object("child", &parent.transform());
    EXPECT_FALSE(child.active_in_hierarchy());
    // The child's own switch is on, but the inactive parent holds back even awake for a component
    // added now.
    Counter& counter = child.add_component<Counter>();
    world().run_frame(0.01f);
    EXPECT_EQ(counter.awakes + counter.starts + counter.updates, 0);

    // Awake runs inside set_active, before any frame; start waits for the next frame and shares it
    // with the first update.
    parent.set_active(true);
    EXPECT_EQ(counter.awakes, 1);
    world().run_frame(0.01f);
    EXPECT_EQ(counter.starts, 1);
    EXPECT_EQ(counter.updates, 1);

    // An update needs both an enabled component and an active hierarchy. Each of the next two
    // frames lacks one of them, so the count stays at 1.
    counter.set_enabled(false);
    world().run_frame(0.01f);
    parent.set_active(false);
    counter.set_enabled(true);
    world().run_frame(0.01f);
    EXPECT_EQ(counter.updates, 1) << "disabled, then inside an inactive parent";
    parent.set_active(true);
    world().run_frame(0.01f);
    EXPECT_EQ(counter.updates, 2);
    EXPECT_EQ(counter.awakes, 1);
    EXPECT_EQ(counter.starts, 1);
}

TEST_F(SceneGraphTest, FindsSkipInactiveAndDestroyedObjects) {
    GameObject& a = world().create_object("car");
    a.set_tag("water");
    GameObject& b = world().create_object("car");
    b.set_tag("water");
    GameObject& c = world().create_object("other");
    c.set_tag("water");
    a.set_active(false);
    // Both cars share a name, so the search has to go past the inactive first one instead of
    // giving up there.
    EXPECT_EQ(world().find("car"), &b);
    EXPECT_EQ(world().find_with_tag("water"), (std::vector<GameObject*>{&b, &c}));
    // No frame runs after this: lookups drop an object as soon as it is marked, while handles stay
    // valid until the frame ends.
    world().destroy(b);
    EXPECT_EQ(world().find("car"), nullptr);
    EXPECT_EQ(world().find_with_tag("water"), (std::vector<GameObject*>{&c}));
}

// Tag queries answer from an index: it must give what a scan of every object
// would, in creation order, after retagging and after objects are gone.
TEST_F(SceneGraphTest, TagQueriesFollowRetaggingAndDestructionInCreationOrder) {
    GameObject& first = world().create_object("first");
    GameObject& second = world().create_object("second");
    GameObject& third = world().create_object("third");
    // Tagged in reverse of creation, so an index that merely appended would answer third, first.
    third.set_tag("coin");
    first.set_tag("coin");
    second.set_tag("car");
    EXPECT_EQ(world().find_with_tag("coin"), (std::vector<GameObject*>{&first, &third}))
        << "creation order, not the order the tags were set";
    // Retagging has to remove the object from "car" and place it between first and third, not at
    // the end.
    second.set_tag("coin");
    EXPECT_EQ(world().find_with_tag("coin"), (std::vector<GameObject*>{&first, &second, &third}));
    EXPECT_TRUE(world().find_with_tag("car").empty());
    first.set_tag("Untagged");
    EXPECT_EQ(world().find_with_tag("Untagged"), (std::vector<GameObject*>{&first}));

    world().destroy(second);
    world().run_frame(0.01f);
    GameObject& later = world().create_object("later");
    later.set_tag("coin");
    EXPECT_EQ(world().find_with_tag("coin"), (std::vector<GameObject*>{&third, &later}))
        << "a flushed object leaves the index; a new one joins at the end";
}

TEST_F(SceneGraphTest, ComponentsInChildrenFollowHierarchyOrderAndSkipInactive) {
    GameObject& root = world().create_object("root");
    GameObject& first = world().create_object("first", &root.transform());
    GameObject& hidden = world().create_object("hidden", &root.transform());
    GameObject& grandchild = world().create_object("grandchild", &first.transform());
    GameObject& last = world().create_object("last", &root.transform());
    Marker& m_root = root.add_component<Marker>();
    Marker& m_first = first.add_component<Marker>();
    hidden.add_component<Marker>();
    Marker& m_grand = grandchild.add_component<Marker>();
    Marker& m_last = last.add_component<Marker>();
    hidden.set_active(false);
    // The walk is depth first, so first's whole subtree comes before last; a breadth-first walk
    // would swap m_grand and m_last.
    EXPECT_EQ(root.get_components_in_children<Marker>(),
              (std::vector<Marker*>{&m_root, &m_first, &m_grand, &m_last}));
    EXPECT_EQ(grandchild.path(), "root/first/grandchild");
}

TEST(TransformTest, EulerAnglesApplyZThenXThenY) {
    // Up rotated 90 about X points forward; then 90 about Y points right.
    const glm::quat q = engine::quat_from_euler({90, 90, 0});
    // The order matters here: with Y applied first, up would stay up and the X turn would then
    // leave it pointing forward, not right.
    EXPECT_TRUE(near(q * glm::vec3(0, 1, 0), {1, 0, 0}));
    // Yaw of 90 turns forward (+Z) to the right (+X).
    EXPECT_TRUE(near(engine::quat_from_euler({0, 90, 0}) * glm::vec3(0, 0, 1), {1, 0, 0}));
    // Positive pitch looks down.
    EXPECT_TRUE(
        near(engine::quat_from_euler({30, 0, 0}) * glm::vec3(0, 0, 1), {0, -0.5f, 0.8660254f}));

    const glm::vec3 cases[] = {{0, 0, 0}, {10, 20, 30}, {80, 200, 5}, {300, 45, 170}, {0, 359, 0}};
    for (const glm::vec3& angles : cases) {
        const glm::vec3 back = engine::euler_from_quat(engine::quat_from_euler(angles));
        const glm::quat again = engine::quat_from_euler(back);
        const glm::quat original = engine::quat_from_euler(angles);
        // A quaternion and its negative are the same rotation, so the dot product may be 1 or -1.
        // Comparing rotations also lets the angles come back as a different triple.
        EXPECT_NEAR(std::abs(glm::dot(again, original)), 1.0f, 1e-5f)
            << angles.x << " " << angles.y << " " << angles.z;
        EXPECT_TRUE(back.x >= 0 && back.x < 360 && back.y >= 0 && back.y < 360);
    }
    // Unlike the loop, this wants the same triple back. The wider tolerance allows for float error
    // on angles of this size in degrees.
    EXPECT_TRUE(
        near(engine::euler_from_quat(engine::quat_from_euler({10, 20, 30})), {10, 20, 30}, 1e-3f));
}

TEST_F(SceneGraphTest, ReparentingKeepsTheWorldPoseOrTheLocalOne) {
    GameObject& parent = world().create_object("parent");
    parent.transform().set_local_position({10, 0, 0});
    parent.transform().set_local_euler({0, 90, 0});
    parent.transform().set_local_scale({2, 2, 2});

    GameObject& kept = world().create_object("kept");
    kept.transform().set_local_position({1, 2, 3});
    kept.transform().set_local_scale({4, 4, 4});
    // Keeping the world pose means new local values: the scale becomes 4 / 2 = 2 and the position
    // (-1.5, 1, -4.5), which the parent's scale, turn and offset bring back to (1, 2, 3).
    kept.transform().set_parent(&parent.transform(), true);
    EXPECT_TRUE(near(kept.transform().position(), {1, 2, 3}));
    EXPECT_TRUE(near(kept.transform().lossy_scale(), {4, 4, 4}));
    EXPECT_TRUE(near(kept.transform().forward(), {0, 0, 1}));

    GameObject& moved = world().create_object("moved");
    moved.transform().set_local_position({0, 0, 1});
    moved.transform().set_parent(&parent.transform(), false);
    // Local (0,0,1) scaled by 2 and turned right lands 2 m right of the parent.
    EXPECT_TRUE(near(moved.transform().position(), {12, 0, 0}));
    EXPECT_EQ(parent.transform().children().size(), 2u);

    parent.set_active(false);
    GameObject& loose = world().create_object("loose");
    loose.transform().set_parent(&parent.transform(), true);
    EXPECT_FALSE(loose.active_in_hierarchy()) << "activity follows the new parent";
    // Leaving the parent also restores the child count to two, which the last check relies on.
    loose.transform().set_parent(nullptr, true);
    EXPECT_TRUE(loose.active_in_hierarchy());
    parent.set_active(true);

    moved.transform().set_parent(nullptr, true);
    EXPECT_TRUE(near(moved.transform().position(), {12, 0, 0}));
    EXPECT_EQ(parent.transform().children().size(), 1u);
}

TEST_F(SceneGraphTest, LookAtKeepsWorldUp) {
    GameObject& object = world().create_object("eye");
    object.transform().set_position({0, 0, 0});
    object.transform().look_at({10, 10, 0});
    EXPECT_TRUE(near(object.transform().forward(), glm::normalize(glm::vec3(1, 1, 0))));
    EXPECT_NEAR(object.transform().right().y, 0.0f, 1e-5f) << "no roll";
    // This direction is parallel to world up, so their cross product is zero and gives no right
    // vector. Only forward is checked, since roll has no reference here.
    object.transform().look_at({0, 5, 0});  // straight up: still a valid rotation
    EXPECT_TRUE(near(object.transform().forward(), {0, 1, 0}));
}

}  // namespace
