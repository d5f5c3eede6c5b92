/*
 * Builds small worlds, culls them on the CPU and checks what comes out: which renderers a camera's
 * view lists, in what order, and with what lighting. Most tests place boxes through RenderWorld,
 * call engine::cull_frame and compare two results of the same cull, the returned FrameView and the
 * visible() flag left on the renderer. That flag keeps its value until something culls again, so a
 * test that moves, disables or reshapes an object has to cull before it reads. The later tests
 * look at what culling rests on: cached world matrices, bounds carried through a matrix, and the
 * cheaper update for watched renderers.
 */
#include "platform/render/visibility.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>
#include <string>
#include <vector>

#include "platform/render/lighting.h"
#include "render_fixture.h"
#include "support/test_world.h"

namespace {

using engine::FrameView;
using engine::MeshRenderer;
using render_testing::RenderWorld;

// Compares addresses, so a box counts as listed only if this very renderer is in the view, not one
// that looks alike.
bool listed(const engine::CameraView& view, const MeshRenderer& renderer) {
    const auto has = [&](const std::vector<engine::DrawItem>& list) {
        return std::any_of(list.begin(), list.end(), [&](const engine::DrawItem& item) {
            return item.renderer == &renderer;
        });
    };
    // Both lists are searched, so the answer does not depend on whether the material's alpha made
    // the box opaque or see-through.
    return has(view.opaque) || has(view.transparent);
}

// One row of the table below. The defaults describe a unit box on layer 0 with everything switched
// on, so a row spells out just what makes it special.
struct CullCase {
    std::string label;
    glm::vec3 position;
    bool visible;
    int layer = 0;
    glm::vec3 size{1.0f};
    // Names the one thing switched off before the cull: the renderer itself, its object, or the
    // object's parent.
    enum class Off { None, Renderer, Object, Parent } off = Off::None;
};

// One camera at the origin looking along +Z on a 16:9 screen, drawing every
// layer but 3, with layer 8 cut off at 20 m.
TEST(Culling, DecidesWhatTheCameraDraws) {
    using Off = CullCase::Off;
    // The edge rows depend on the box's extent, not its centre. The 2 m box at x = -10.5 reaches
    // in to -9.5 and is drawn, while the unit box at -13 ends at -12.5 and is not. The 10 m box at
    // z = 24 starts at 19, inside the 20 m of layer 8, but the unit box at 25 starts at 24.5. The
    // tiny box at z = 0.1 ends at 0.125, still short of the near plane.
    const std::vector<CullCase> cases = {
        {"in front", {0, 0, 10}, true},
        {"behind", {0, 0, -10}, false},
        {"far off to the side", {60, 0, 10}, false},
        {"above the view", {0, 8, 10}, false},
        {"inside the width of 16:9 only", {9, 0, 10}, true},
        {"straddling the left edge", {-10.5f, 0, 10}, true, 0, {2, 2, 2}},
        {"just past the left edge", {-13, 0, 10}, false},
        {"closer than the near plane", {0, 0, 0.1f}, false, 0, {0.05f, 0.05f, 0.05f}},
        {"just inside the far plane", {0, 0, 999}, true},
        {"beyond the far plane", {0, 0, 1005}, false},
        {"on a layer outside the mask", {0, 0, 10}, false, 3},
        {"within its layer's distance", {0, 0, 15}, true, 8},
        {"beyond its layer's distance", {0, 0, 25}, false, 8},
        {"near side within its layer's distance", {0, 0, 24}, true, 8, {10, 10, 10}},
        {"far, on a layer without a distance", {0, 0, 500}, true, 0},
        {"renderer disabled", {0, 0, 10}, false, 0, {1, 1, 1}, Off::Renderer},
        {"object inactive", {0, 0, 10}, false, 0, {1, 1, 1}, Off::Object},
        {"parent inactive", {0, 0, 10}, false, 0, {1, 1, 1}, Off::Parent},
    };
    for (const CullCase& c : cases) {
        SCOPED_TRACE(c.label);
        // A fresh world for each row, so no flag or object from the row before can colour the
        // result.
        RenderWorld w;
        engine::Camera& camera = w.camera({0, 0, 0});
        // Clears bit 3 and leaves the other bits set; a layer's number is its bit in the mask.
        camera.culling_mask = ~(1 << 3);
        // The index is the layer number. Layers left at zero have no distance of their own, which
        // is why the box 500 m away on layer 0 is still drawn.
        camera.layer_cull_distances[8] = 20.0f;
        // The parent stays at the origin, so the box's position in the table is also its world
        // position. It is there in every row so that one of them can switch off an ancestor.
        engine::GameObject& parent = w.world().create_object("parent");
        MeshRenderer& renderer = w.box(c.position, c.layer, c.size, &parent.transform());
        if (c.off == Off::Renderer) renderer.set_enabled(false);
        if (c.off == Off::Object) renderer.game_object().set_active(false);
        if (c.off == Off::Parent) parent.set_active(false);

        const FrameView frame = engine::cull_frame(w.world());
        // Stops the row here if the count is wrong, because cameras[0] is read below.
        ASSERT_EQ(frame.cameras.size(), 1u);
        EXPECT_EQ(renderer.visible(), c.visible);
        // The flag and the list must agree; a cull that updated one without the other would pass
        // only half of this pair.
        EXPECT_EQ(listed(frame.cameras[0], renderer), c.visible);
    }
}

// Walks one renderer through seen, moved away and disabled, culling after each step. The flag
// starts out false and is a record of the last cull, not a live query.
TEST(Culling, VisibleFollowsTheLastCulledFrame) {
    RenderWorld w;
    w.camera({0, 0, 0});
    MeshRenderer& renderer = w.box({0, 0, 10});
    EXPECT_FALSE(renderer.visible()) << "nothing has been culled yet";
    engine::cull_frame(w.world());
    EXPECT_TRUE(renderer.visible());
    renderer.transform().set_position({0, 0, -10});
    engine::cull_frame(w.world());
    EXPECT_FALSE(renderer.visible());
    // Back in front of the camera first, so that being disabled is the only reason left for the
    // last cull to say false.
    renderer.transform().set_position({0, 0, 10});
    renderer.set_enabled(false);
    engine::cull_frame(w.world());
    EXPECT_FALSE(renderer.visible());
}

// Two enabled cameras look opposite ways from one spot. Each view lists its own box, while
// visible() is true if either camera saw the renderer.
TEST(Culling, AnyCameraCountsAndCamerasComeInDepthOrder) {
    RenderWorld w;
    engine::Camera& ahead = w.camera({0, 0, 0}, {0, 0, 0}, "ahead");
    ahead.depth = 2.0f;
    engine::Camera& back = w.camera({0, 0, 0}, {0, 180, 0}, "back");
    // The lower depth comes first, so this camera precedes the one created before it: -1 before 2.
    back.depth = -1.0f;
    engine::Camera& off = w.camera({0, 0, 0}, {0, 90, 0}, "off");
    off.set_enabled(false);
    MeshRenderer& front_box = w.box({0, 0, 10});
    MeshRenderer& rear_box = w.box({0, 0, -10});
    MeshRenderer& side_box = w.box({10, 0, 0});

    const FrameView frame = engine::cull_frame(w.world());
    // Three cameras exist, but the disabled one gets no view at all.
    ASSERT_EQ(frame.cameras.size(), 2u);
    EXPECT_EQ(frame.cameras[0].camera, &back);
    EXPECT_EQ(frame.cameras[1].camera, &ahead);
    EXPECT_TRUE(listed(frame.cameras[0], rear_box));
    EXPECT_FALSE(listed(frame.cameras[0], front_box));
    EXPECT_TRUE(listed(frame.cameras[1], front_box));
    EXPECT_FALSE(listed(frame.cameras[1], rear_box));
    EXPECT_TRUE(front_box.visible());
    EXPECT_TRUE(rear_box.visible());
    EXPECT_FALSE(side_box.visible()) << "only a disabled camera looks at it";
}

TEST(Culling, OpaqueNearFirstSeeThroughFarFirst) {
    RenderWorld w;
    w.camera({0, 0, 0});
    // Created at 30, 10 and 20 m, so neither creation order nor its reverse happens to be the
    // expected 10, 20, 30.
    std::vector<MeshRenderer*> opaque = {&w.box({0, 0, 30}), &w.box({0, 0, 10}),
                                         &w.box({0, 0, 20})};
    // The near pane is created first although it must be drawn last: see-through surfaces blend
    // over what is already there, so the far one has to come before it.
    MeshRenderer& glass_near = w.box({1, 0, 12});
    MeshRenderer& glass_far = w.box({1, 0, 40});
    for (MeshRenderer* glass : {&glass_near, &glass_far}) {
        // An alpha of 0.4 is what moves these two into the transparent list; the opaque boxes are
        // given no material and keep the default colour, as checked below.
        glass->material_instance()->color = {0.5f, 0.7f, 0.8f, 0.4f};
    }

    const FrameView frame = engine::cull_frame(w.world());
    ASSERT_EQ(frame.cameras.size(), 1u);
    const auto& view = frame.cameras[0];
    ASSERT_EQ(view.opaque.size(), 3u);
    EXPECT_EQ(view.opaque[0].renderer, opaque[1]);
    EXPECT_EQ(view.opaque[1].renderer, opaque[2]);
    EXPECT_EQ(view.opaque[2].renderer, opaque[0]);
    ASSERT_EQ(view.transparent.size(), 2u);
    EXPECT_EQ(view.transparent[0].renderer, &glass_far);
    EXPECT_EQ(view.transparent[1].renderer, &glass_near);
    EXPECT_FLOAT_EQ(view.transparent[0].color.a, 0.4f);
    EXPECT_EQ(view.opaque[0].color, engine::default_material().color) << "no material: the default";
    // glm matrices are indexed by column, so [3][2] is the z of the translation: the nearest box
    // stands at 10.
    EXPECT_FLOAT_EQ(view.opaque[0].model[3][2], 10.0f);
}

// Two renderers that cannot draw, one without a filter and one whose mesh has no vertices, each
// get a message.
TEST(Culling, RendererWithoutAMeshSaysSoOnce) {
    testing_support::LogCapture log;
    RenderWorld w;
    w.camera({0, 0, 0});
    engine::GameObject& bare = w.world().create_object("bare");
    bare.add_component<MeshRenderer>();
    MeshRenderer& hollow = w.box({0, 0, 10});
    // Replaces the filter's mesh with one that has no vertices, so the box stands in full view and
    // still has nothing to draw.
    hollow.get_component<engine::MeshFilter>()->mesh = std::make_shared<engine::Mesh>();

    // Three culls must leave two lines in the log, not six: a complaint is made once per renderer,
    // not once per frame.
    for (int i = 0; i < 3; ++i) engine::cull_frame(w.world());
    EXPECT_EQ(log.lines().size(), 2u);
    EXPECT_EQ(log.count("MeshRenderer on bare: no MeshFilter on its object; nothing is drawn"), 1);
    EXPECT_TRUE(log.contains("MeshRenderer on box: mesh \"\" has no vertices"));
    EXPECT_FALSE(hollow.visible());
}

// A scene may give fewer distances than there are layers. The list is filled up to 32 entries with
// zeros, and a zero means no limit: at 9 m the box on layer 1 is past its 5 m, while the one on
// layer 2 is drawn.
TEST(Culling, SceneCameraPadsItsLayerDistances) {
    RenderWorld w;
    w.build(R"({"objects": [
        {"name": "cam", "components": {"Camera": {"layer_cull_distances": [0, 5]}}},
        {"name": "near", "layer": 1, "position": [0, 0, 4],
         "components": {"MeshFilter": {"shape": "box"}, "MeshRenderer": {}}},
        {"name": "far", "layer": 1, "position": [0, 0, 9],
         "components": {"MeshFilter": {"shape": "box"}, "MeshRenderer": {}}},
        {"name": "far_layer_2", "layer": 2, "position": [0, 0, 9],
         "components": {"MeshFilter": {"shape": "box"}, "MeshRenderer": {}}}
    ]})");
    const auto* camera = w.world().find("cam")->get_component<engine::Camera>();
    ASSERT_EQ(camera->layer_cull_distances.size(), 32u);
    EXPECT_EQ(camera->layer_cull_distances[1], 5.0f);
    EXPECT_EQ(camera->layer_cull_distances[31], 0.0f);

    engine::cull_frame(w.world());
    const auto visible = [&](const char* name) {
        return w.world().find(name)->get_component<MeshRenderer>()->visible();
    };
    EXPECT_TRUE(visible("near"));
    EXPECT_FALSE(visible("far"));
    EXPECT_TRUE(visible("far_layer_2"));
}

TEST(Culling, SceneLightAndSettingsReachTheFrame) {
    RenderWorld w;
    // Without a light, settings or even a camera, the frame still carries usable lighting: no
    // light, no fog and the default ambient colour.
    const FrameView bare = engine::cull_frame(w.world());
    EXPECT_FALSE(bare.lighting.has_light);
    EXPECT_FALSE(bare.lighting.fog);
    EXPECT_EQ(bare.lighting.ambient_color, engine::RenderSettings().ambient_color);

    w.build(R"({"objects": [
        {"name": "sun", "euler": [90, 0, 0],
         "components": {"Light": {"color": [1, 0.5, 0.25], "intensity": 2}}},
        {"name": "env", "components": {"RenderSettings": {
            "ambient_color": [0.1, 0.2, 0.3], "fog_color": [0.5, 0.5, 0.5],
            "fog_start": 10, "fog_end": 50}}}
    ]})");
    const FrameView frame = engine::cull_frame(w.world());
    EXPECT_TRUE(frame.lighting.has_light);
    // An unturned light points along +Z, so a pitch of 90 degrees sends it straight down to -Y.
    // The rotation goes through trigonometry, hence the tolerance.
    EXPECT_NEAR(frame.lighting.light_direction.y, -1.0f, 1e-5f) << "pitched down 90 degrees";
    // Colour times intensity: (1, 0.5, 0.25) times 2. These values are exact in binary, so plain
    // equality holds.
    EXPECT_EQ(frame.lighting.light_color, glm::vec3(2, 1, 0.5f));
    EXPECT_EQ(frame.lighting.ambient_color, glm::vec3(0.1f, 0.2f, 0.3f));
    // The scene gives a fog colour and distances but no separate switch, and the frame has fog on.
    EXPECT_TRUE(frame.lighting.fog);
    EXPECT_EQ(frame.lighting.fog_end, 50.0f);
}

// The registry is empty, so the components are added by their C++ type. Culling must find them
// without relying on a registration.
TEST(Culling, FindsRenderClassesAWorldNeverRegistered) {
    engine::ClassRegistry empty;
    engine::World world(empty);
    engine::GameObject& eye = world.create_object("eye");
    eye.add_component<engine::Camera>();
    engine::GameObject& thing = world.create_object("thing");
    thing.transform().set_position({0, 0, 10});
    thing.add_component<engine::MeshFilter>().mesh =
        std::make_shared<engine::Mesh>(engine::make_box(glm::vec3(1)));
    auto& renderer = thing.add_component<MeshRenderer>();

    const FrameView frame = engine::cull_frame(world);
    ASSERT_EQ(frame.cameras.size(), 1u);
    EXPECT_TRUE(renderer.visible());
}

// Bounds and world matrices are kept between culls; whatever moves or changes
// must show in the next one.
TEST(Culling, KeptBoundsFollowEveryChange) {
    RenderWorld w;
    w.camera({0, 0, 0});
    engine::GameObject& parent = w.world().create_object("parent");
    MeshRenderer& box = w.box({0, 0, 10}, 0, glm::vec3(1.0f), &parent.transform());
    engine::Transform& t = box.transform();
    // Culls anew on every call, so each check below sees the state at that moment. Between the
    // hiding changes the box is brought back into view, so a false can be blamed on the change
    // just made.
    const auto seen = [&] {
        engine::cull_frame(w.world());
        return box.visible();
    };
    ASSERT_TRUE(seen());
    t.set_local_position({0, 0, -10});
    EXPECT_FALSE(seen()) << "moved behind the camera";
    t.set_local_position({0, 0, 10});
    ASSERT_TRUE(seen());
    parent.transform().set_position({100, 0, 0});
    EXPECT_FALSE(seen()) << "its parent moved it away";
    parent.transform().set_position({0, 0, 0});
    ASSERT_TRUE(seen());
    // Half a turn about Y carries the child from z = 10 to z = -10 without touching its local
    // pose.
    parent.transform().set_rotation(engine::quat_from_euler({0, 180, 0}));
    EXPECT_FALSE(seen()) << "its parent turned it behind the camera";
    parent.transform().set_rotation(glm::quat(1, 0, 0, 0));
    ASSERT_TRUE(seen());
    engine::GameObject& far_parent = w.world().create_object("far");
    far_parent.transform().set_position({0, 0, -50});
    // False keeps the local pose instead of the world pose: local z = 10 under a parent at -50
    // puts the box at -40, behind the camera.
    t.set_parent(&far_parent.transform(), false);
    EXPECT_FALSE(seen()) << "another parent, same local pose";
    t.set_parent(&parent.transform(), false);
    ASSERT_TRUE(seen());
    // The centre ends up at 10 - 9.8 = 0.2. At a scale of 0.01 the box spans about 0.195 to 0.205,
    // before the near plane; at full size it spans -0.3 to 0.7 and crosses it.
    t.set_local_scale(glm::vec3(0.01f));
    parent.transform().set_position({0, 0, -9.8f});
    EXPECT_FALSE(seen()) << "shrunk into the space before the near plane";
    t.set_local_scale(glm::vec3(1.0f));
    EXPECT_TRUE(seen()) << "grown back across it";
    parent.transform().set_position({0, 0, 0});

    // The mesh's own bounds changing in place, and another mesh.
    auto& filter = *box.get_component<engine::MeshFilter>();
    // The box now spans z = -3.5 to -2.5. Raising the mesh's local maximum to 10 stretches it to z
    // = 7, though neither the transform nor the mesh pointer changes.
    t.set_local_position({0, 0, -3});
    ASSERT_FALSE(seen());
    filter.mesh->bounds.max.z = 10.0f;  // now reaches in front of the camera
    EXPECT_TRUE(seen());
    filter.mesh = std::make_shared<engine::Mesh>(engine::make_box(glm::vec3(1)));
    EXPECT_FALSE(seen());
}

TEST(Culling, CachedWorldMatricesMatchTheChain) {
    RenderWorld w;
    engine::GameObject& a = w.world().create_object("a");
    engine::GameObject& b = w.world().create_object("b", &a.transform());
    engine::GameObject& c = w.world().create_object("c", &b.transform());
    c.transform().set_local_position({1, 2, 3});
    // Multiplies the local matrices afresh from root to leaf and compares exactly, so a cached
    // matrix that missed a change anywhere above shows up.
    const auto expect_chain = [&](const char* when) {
        const glm::mat4 chain = a.transform().local_matrix() * b.transform().local_matrix() *
                                c.transform().local_matrix();
        EXPECT_EQ(c.transform().local_to_world(), chain) << when;
    };
    expect_chain("first read");
    // The stamp stands for the state of the world matrix: it must stay put while nothing moves and
    // differ once an ancestor has.
    const auto stamp = c.transform().world_stamp();
    EXPECT_EQ(c.transform().world_stamp(), stamp) << "reading changes nothing";
    a.transform().set_local_euler({0, 90, 0});
    EXPECT_NE(c.transform().world_stamp(), stamp) << "a grandparent turned";
    expect_chain("grandparent turned");
    b.transform().set_local_scale({2, 2, 2});
    a.transform().set_local_position({5, 0, 0});  // while b's change is unread
    expect_chain("two changes above, read once");
    // Taken before the move to another parent, because c's local pose is rewritten to make up for
    // b, which drops out of the chain with its scale of 2.
    const glm::vec3 before = c.transform().position();
    c.transform().set_parent(&a.transform());  // world pose kept
    EXPECT_EQ(c.transform().local_to_world(),
              a.transform().local_matrix() * c.transform().local_matrix());
    // Recomputing the local pose rounds, so the position is compared with a tolerance.
    EXPECT_NEAR(glm::distance(c.transform().position(), before), 0.0f, 1e-4f);
}

// A headless frame culls only what someone reads, and exactly as a full cull.
TEST(Culling, WatchedRenderersAloneAreCulledHeadless) {
    RenderWorld w;
    w.camera({0, 0, 0});
    MeshRenderer& front = w.box({0, 0, 10});
    MeshRenderer& behind = w.box({0, 0, -10});
    MeshRenderer& unwatched = w.box({0, 0, 12});
    // Registers interest in the flag; the third box is left out to show that the update passes it
    // by.
    front.watch_visibility();
    behind.watch_visibility();
    engine::update_watched_visibility(w.world());
    EXPECT_TRUE(front.visible());
    EXPECT_FALSE(behind.visible());
    EXPECT_FALSE(unwatched.visible()) << "nobody reads it, so it is not culled";

    // The two swap sides, so the update has to turn one flag off and the other on.
    behind.transform().set_position({0, 0, 20});
    front.transform().set_position({0, 0, -20});
    engine::update_watched_visibility(w.world());
    EXPECT_FALSE(front.visible());
    EXPECT_TRUE(behind.visible());
    // The full cull must agree with the watched one and also reach the box nobody watched.
    engine::cull_frame(w.world());
    EXPECT_FALSE(front.visible());
    EXPECT_TRUE(behind.visible());
    EXPECT_TRUE(unwatched.visible());
}

TEST(Frustum, BoundsFollowTheirMatrix) {
    const engine::Bounds unit{glm::vec3(-0.5f), glm::vec3(0.5f)};
    const glm::mat4 m =
        glm::scale(glm::translate(glm::mat4(1), glm::vec3(3, 0, 0)), glm::vec3(2, 1, 1));
    // The matrix scales first and moves second: x runs from -0.5 * 2 + 3 = 2 to 0.5 * 2 + 3 = 4.
    // The other order would give 5 to 7.
    const engine::Bounds moved = engine::transform_bounds(unit, m);
    EXPECT_EQ(moved.min, glm::vec3(2, -0.5f, -0.5f));
    EXPECT_EQ(moved.max, glm::vec3(4, 0.5f, 0.5f));
}

}  // namespace
