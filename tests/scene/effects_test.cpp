/*
 * Builds small scenes from inline JSON in a TestWorld, steps them with a fixed time step and
 * checks what the scene components named in that JSON do to their objects. The suites cover
 * effects that remove themselves, an icon that turns to its target, an upright spinning marker and
 * an object that moves under a parent found by name. Component fields are set as scene text, so
 * loading is exercised along with behaviour. State is read before the first frame where a test
 * compares before and after, because the components act once frames run.
 */
#include "scene/effects.h"

#include <gtest/gtest.h>

#include <cmath>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <string>

#include "platform/core/world.h"
#include "support/test_world.h"

namespace {

using engine::GameObject;
using engine::Handle;
using testing_support::LogCapture;
using testing_support::TestWorld;

// Gives text that can be pasted into a scene literal as a JSON array: {2, 0, 5} becomes "[2, 0,
// 5]".
std::string vec_json(const glm::vec3& v) {
    std::ostringstream out;
    out << "[" << v.x << ", " << v.y << ", " << v.z << "]";
    return out.str();
}

// Compares axis by axis, so the tolerance bounds each component and not the distance. The checks
// are non-fatal, so one failure still shows the other two axes.
void expect_near(const glm::vec3& actual, const glm::vec3& expected, float tolerance,
                 const char* what) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

// Same orientation, whichever of the two quaternions that encode it.
void expect_same_rotation(const glm::quat& actual, const glm::quat& expected) {
    // For unit quaternions the dot product is the cosine of half the angle between them, and the
    // negated twin gives -1, hence the abs. The cosine is flat near 1, so a tolerance of 1e-5
    // still admits about half a degree.
    EXPECT_NEAR(std::abs(glm::dot(actual, expected)), 1.0f, 1e-5f);
}

// Throws instead of asserting because a fatal gtest assertion needs a void function; the exception
// fails the calling test. The returned object belongs to the world in `t`, so the reference must
// not outlive it.
GameObject& only_root(TestWorld& t, const std::string& scene) {
    const auto roots = t.build(scene);
    if (roots.empty()) throw std::runtime_error("scene refused");
    return *roots.front();
}

// ---- Effects that remove themselves --------------------------------------------

struct RemoverCase {
    const char* class_name;
    float lifetime;  // [Units: s of game time]
};

// Names the case in test output instead of dumping its bytes.
void PrintTo(const RemoverCase& c, std::ostream* os) { *os << c.class_name; }

class SelfRemovingEffectTest : public ::testing::TestWithParam<RemoverCase> {
protected:
    // Handles and not raw pointers, because the tests ask about these objects after they are
    // destroyed. A handle then tests false, where a pointer would dangle.
    struct Spawned {
        Handle<GameObject> effect, ember, bystander;
    };

    // The effect carries a small subtree that must go with it.
    Spawned spawn() {
        // The class name is pasted in as the component's key, with no fields set. The tree is fx >
        // spark > ember, and bystander is a second root that shows the removal does not spread.
        const std::string scene = R"({"objects": [
            {"name": "fx", "components": {")" +
                                  std::string(GetParam().class_name) + R"(": {}},
             "children": [{"name": "spark", "children": [{"name": "ember"}]}]},
            {"name": "bystander"}]})";
        const auto roots = t.build(scene);
        if (roots.size() != 2) throw std::runtime_error("effect scene refused");
        // Two levels below the root, so it is not among the returned roots and has to be found by
        // name.
        GameObject* ember = t.world().find("ember");
        return {roots[0]->handle(), ember->handle(), roots[1]->handle()};
    }

    static constexpr float kDt = 0.01f;
    // Three frames of kDt, which absorbs rounding in the summed time and the frame on which the
    // removal lands. For a lifetime of 0.1 s the effect must be alive at 0.07 s and gone by 0.13
    // s.
    static constexpr float kMargin = 0.03f;  // a few frames either side of the lifetime

    TestWorld t;
    LogCapture log;
};

TEST_P(SelfRemovingEffectTest, GoesItsLifetimeAfterAppearing) {
    const float lifetime = GetParam().lifetime;
    t.run_for(3.0, kDt);  // a game already running: the lifetime counts from the effect
    const Spawned s = spawn();

    t.run_for(lifetime - kMargin, kDt);
    EXPECT_TRUE(s.effect);
    EXPECT_TRUE(s.ember);

    t.run_for(2 * kMargin, kDt);
    EXPECT_FALSE(s.effect);
    EXPECT_FALSE(s.ember);
    EXPECT_TRUE(s.bystander);
    // The middle object has no handle in Spawned, so its removal is checked by name.
    EXPECT_EQ(t.world().find("spark"), nullptr);
    EXPECT_FALSE(log.contains("invoke")) << "the delayed call did not find Destroystart";
}

TEST_P(SelfRemovingEffectTest, WaitsOutAPauseThenGoesItsLifetimeAfterResuming) {
    const float lifetime = GetParam().lifetime;
    // Stopped before the effect is built, so no game time can pass between its appearing and the
    // pause.
    t.world().time().time_scale = 0.0f;
    const Spawned s = spawn();
    // Five times the longest lifetime in the cases, so a timer that ran on unscaled time would
    // have fired by now.
    t.frames(200, 0.05f);  // 10 s of frames, no game time
    EXPECT_TRUE(s.effect);

    t.world().time().time_scale = 1.0f;
    t.run_for(lifetime - kMargin, kDt);
    EXPECT_TRUE(s.effect);
    t.run_for(2 * kMargin, kDt);
    EXPECT_FALSE(s.effect);
    EXPECT_FALSE(s.ember);
}

TEST_P(SelfRemovingEffectTest, DestroystartOperationRemovesAtOnce) {
    const Spawned s = spawn();
    // One frame lets the component start and schedule its delayed call; 0.01 s is well short of
    // the shortest lifetime, 0.1 s.
    t.frames(1, kDt);
    const engine::ClassInfo* info = t.registry().find(GetParam().class_name);
    ASSERT_NE(info, nullptr);
    // Looks the operation up by its registered name, as text-bound callers would, and calls it
    // below on the live component. Both lookups are fatal on failure because the call dereferences
    // their results.
    const auto operation = info->operations.find("Destroystart");
    ASSERT_NE(operation, info->operations.end());

    operation->second(*s.effect->find_component(*info));
    t.frames(1, kDt);
    EXPECT_FALSE(s.effect);
    EXPECT_FALSE(s.ember);
    EXPECT_TRUE(s.bystander);
    // The delayed call that was still pending must go with its component.
    t.run_for(GetParam().lifetime + 0.1, kDt);
    EXPECT_TRUE(s.bystander);
}

// The class name doubles as the test name suffix, so it must be unique here and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Effects, SelfRemovingEffectTest,
                         ::testing::Values(RemoverCase{"blood", 2.0f},
                                           RemoverCase{"hit_effect_destroy", 0.3f},
                                           RemoverCase{"shot_fire_effect", 0.1f}),
                         [](const ::testing::TestParamInfo<RemoverCase>& info) {
                             return std::string(info.param.class_name);
                         });

// ---- Icon facing its target --------------------------------------------------

struct LookCase {
    const char* name;
    glm::vec3 rig_euler;  // the icon's parent, so the facing must be in world space
    glm::vec3 icon_position;
    glm::vec3 target, moved_target;
};

void PrintTo(const LookCase& c, std::ostream* os) { *os << c.name; }

class LookIconTest : public ::testing::TestWithParam<LookCase> {
protected:
    TestWorld t;
};

TEST_P(LookIconTest, ForwardFollowsTheTargetWithWorldUpKept) {
    const LookCase& c = GetParam();
    // The icon starts pitched, turned and rolled, so leaving its rotation alone or only adding to
    // it would fail the checks below.
    t.build(R"({"objects": [
        {"name": "Rig", "position": [2, 0, -1], "euler": )" +
            vec_json(c.rig_euler) + R"(,
         "children": [{"name": "icon", "position": )" +
            vec_json(c.icon_position) + R"(, "euler": [15, 40, 5],
                       "components": {"ico_lookrotation": {"target": "Target"}}}]},
        {"name": "Target", "position": )" +
            vec_json(c.target) + "}]}");
    GameObject* icon = t.world().find("icon");
    GameObject* target = t.world().find("Target");
    ASSERT_NE(icon, nullptr);
    ASSERT_NE(target, nullptr);

    // The first position repeats the loaded one and checks the initial facing. The second moves
    // the target after a frame has run, so a component that aimed just once would fail.
    for (const glm::vec3& where : {c.target, c.moved_target}) {
        SCOPED_TRACE(vec_json(where));
        target->transform().set_position(where);
        t.frames(1);
        const engine::Transform& ti = icon->transform();
        expect_near(ti.forward(), glm::normalize(where - ti.position()), 1e-4f, "forward");
        // Forward alone leaves the roll free. A horizontal right axis narrows it to upright or
        // upside down, and the sign of up.y settles which.
        EXPECT_NEAR(ti.right().y, 0.0f, 1e-4f) << "rolled: right axis leaves the horizontal";
        EXPECT_GT(ti.up().y, 0.0f) << "upside down";
    }
}

// In level_rig the icon sits at the rig's (2, 0, -1), so target (2, 0, 5) expects forward (0, 0,
// 1) and moved target (8, 0, -1) expects (1, 0, 0). The other rigs are rotated, so a facing
// computed in local space would miss.
INSTANTIATE_TEST_SUITE_P(
    Targets, LookIconTest,
    ::testing::Values(LookCase{"level_rig", {0, 0, 0}, {0, 0, 0}, {2, 0, 5}, {8, 0, -1}},
                      LookCase{"turned_rig", {0, 90, 0}, {1, 2, 3}, {-3, 4, 2}, {0, -2, -6}},
                      LookCase{"tilted_rig", {30, 0, 45}, {0, 1, 0}, {4, 1, 4}, {-4, 3, -1}}),
    [](const ::testing::TestParamInfo<LookCase>& info) { return std::string(info.param.name); });

// A null target must leave the rotation alone, with no fallback direction. Several frames are run
// so that slow drift or a late change shows as well.
TEST(LookIconWithoutTargetTest, KeepsItsRotation) {
    TestWorld t;
    GameObject& icon = only_root(t, R"({"objects": [{"name": "icon", "euler": [10, 20, 30],
        "components": {"ico_lookrotation": {"target": null}}}]})");
    const glm::quat before = icon.transform().rotation();
    t.frames(3);
    expect_same_rotation(icon.transform().rotation(), before);
}

// ---- Spinning marker ---------------------------------------------------------

struct SpinCase {
    const char* name;
    const char* fields;  // the marker's fields in the scene
    glm::vec3 parent_euler, marker_euler;
    float time_scale;
    int frames;  // of 0.1 s
    // Expected angle in degrees after all the frames, not wrapped at 360.
    float rotate_y;
};

void PrintTo(const SpinCase& c, std::ostream* os) { *os << c.name; }

class MissMarkerTest : public ::testing::TestWithParam<SpinCase> {
protected:
    TestWorld t;
};

TEST_P(MissMarkerTest, SpinsUprightAboutTheVerticalAxis) {
    const SpinCase& c = GetParam();
    t.build(R"({"objects": [{"name": "Holder", "euler": )" + vec_json(c.parent_euler) +
            R"(, "children": [{"name": "marker", "euler": )" + vec_json(c.marker_euler) +
            R"(, "components": {"Miss_check_rotate": )" + c.fields + "}}]}]}");
    GameObject* marker = t.world().find("marker");
    ASSERT_NE(marker, nullptr);
    auto* spin = marker->get_component<game::Miss_check_rotate>();
    ASSERT_NE(spin, nullptr);
    t.world().time().time_scale = c.time_scale;

    // A single frame must already cancel the tilt of both the marker and its parent, as up is read
    // in world space.
    t.frames(1, 0.1f);
    expect_near(marker->transform().up(), {0, 1, 0}, 1e-5f, "upright after the first frame");

    // The frame above counts towards the total, so the angle is that of c.frames frames and
    // includes any turn made in the first one.
    t.frames(c.frames - 1, 0.1f);
    EXPECT_NEAR(spin->rotate_y, c.rotate_y, 1e-3f);
    // Sine and cosine drop whole turns, so 500 degrees expects the same forward as 140.
    const float yaw = glm::radians(c.rotate_y);
    // Positive yaw turns +Z forward towards +X (left-handed, Y up).
    expect_near(marker->transform().forward(), {std::sin(yaw), 0, std::cos(yaw)}, 1e-4f, "forward");
    expect_near(marker->transform().up(), {0, 1, 0}, 1e-5f, "up");
}

// With no speed in the scene the marker turns 50 degrees a second: 36 frames of 0.1 s give 180, a
// start angle of 90 gives 270, and 100 frames give 500. The paused case expects angle 0 and still
// an upright marker, so the levelling must not depend on game time passing.
INSTANTIATE_TEST_SUITE_P(
    Spins, MissMarkerTest,
    ::testing::Values(
        SpinCase{"half_turn_in_3_6_s", "{}", {0, 0, 0}, {30, 0, 20}, 1.0f, 36, 180.0f},
        SpinCase{"under_a_turned_parent", "{}", {0, 90, 45}, {10, 20, 30}, 1.0f, 36, 180.0f},
        SpinCase{"scene_speed", R"({"spin_speed": -90})", {0, 0, 0}, {0, 0, 0}, 1.0f, 10, -90.0f},
        SpinCase{
            "scene_start_angle", R"({"rotate_y": 90})", {0, 0, 0}, {0, 0, 0}, 1.0f, 36, 270.0f},
        SpinCase{"past_a_full_turn", "{}", {0, 0, 0}, {0, 0, 0}, 1.0f, 100, 500.0f},
        SpinCase{"paused", "{}", {0, 0, 0}, {45, 10, 0}, 0.0f, 36, 0.0f}),
    [](const ::testing::TestParamInfo<SpinCase>& info) { return std::string(info.param.name); });

// ---- Re-parenting by name --------------------------------------------------------

struct ReparentCase {
    const char* name;
    bool starts_under_old;  // else at the root
    glm::vec3 holder_position, holder_euler;
    // One factor for all axes. Unequal factors under a rotated child would shear it, and no
    // position, rotation and scale could then keep its world pose.
    float holder_scale;
};

void PrintTo(const ReparentCase& c, std::ostream* os) { *os << c.name; }

class ParentToObjectTest : public ::testing::TestWithParam<ReparentCase> {
protected:
    TestWorld t;
};

TEST_P(ParentToObjectTest, MovesUnderTheNamedObjectKeepingItsWorldPose) {
    const ReparentCase& c = GetParam();
    const std::string gun = R"({"name": "Gun", "position": [1, 2, 3], "euler": [10, 45, 0],
        "scale": [1.5, 1.5, 1.5], "components": {"Parent_to_Object": {"Parent_name": "Holder"}}})";
    const std::string hs = std::to_string(c.holder_scale);
    // The gun's text goes either into Old's children or after Old as a third root, and just the
    // second place needs the leading comma.
    t.build(R"({"objects": [
        {"name": "Holder", "position": )" +
            vec_json(c.holder_position) + R"(, "euler": )" + vec_json(c.holder_euler) +
            R"(, "scale": [)" + hs + "," + hs + "," + hs + R"(]},
        {"name": "Old", "position": [-3, 1, 2], "euler": [0, -30, 10], "scale": [0.5, 0.5, 0.5],
         "children": [)" +
            (c.starts_under_old ? gun : "") + "]}" + (c.starts_under_old ? "" : "," + gun) + "]}");
    GameObject* moved = t.world().find("Gun");
    GameObject* holder = t.world().find("Holder");
    ASSERT_NE(moved, nullptr);
    ASSERT_NE(holder, nullptr);
    engine::Transform& tm = moved->transform();
    // World values, read while the gun still has its original parent; the move happens in the
    // frame below.
    const glm::vec3 position = tm.position();
    const glm::quat rotation = tm.rotation();
    const glm::vec3 scale = tm.lossy_scale();

    t.frames(1);
    EXPECT_EQ(tm.parent(), &holder->transform());
    expect_near(tm.position(), position, 1e-4f, "world position");
    expect_same_rotation(tm.rotation(), rotation);
    // The local scale has to change for this to hold. Under Old the gun's world scale is 0.5 * 1.5
    // = 0.75, so under a holder of scale 0.25 its local scale becomes 3.
    expect_near(tm.lossy_scale(), scale, 1e-4f, "world scale");
}

INSTANTIATE_TEST_SUITE_P(
    Parents, ParentToObjectTest,
    ::testing::Values(ReparentCase{"from_root", false, {10, 0, 0}, {0, 90, 0}, 2.0f},
                      ReparentCase{"from_another_parent", true, {-4, 3, 7}, {20, -60, 15}, 0.25f}),
    [](const ::testing::TestParamInfo<ReparentCase>& info) {
        return std::string(info.param.name);
    });

// With no match the object must stay a root at its loaded position. The second frame covers a
// component that would try again after its first attempt.
TEST(ParentToObjectMissingTest, StaysWhereItIsWhenNoObjectHasTheName) {
    TestWorld t;
    GameObject& moved = only_root(t, R"({"objects": [{"name": "Gun", "position": [1, 2, 3],
        "components": {"Parent_to_Object": {"Parent_name": "Nowhere"}}}]})");
    t.frames(2);
    EXPECT_EQ(moved.transform().parent(), nullptr);
    expect_near(moved.transform().position(), {1, 2, 3}, 1e-6f, "position");
}

}  // namespace
