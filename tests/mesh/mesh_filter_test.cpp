/*
 * Builds small scenes from JSON and checks which mesh a MeshFilter ends up with, or what it logs
 * when its fields are unusable. The log capture is created before the scene is built, so it sees
 * the lines written during the build. Sharing is judged by comparing mesh pointers, size by
 * comparing bounds, and detail by counting triangles. The last test puts camera fields through the
 * same steps of building, reading the log and inspecting the component.
 */
#include "platform/mesh/mesh_filter.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "render/render_fixture.h"
#include "support/test_world.h"

namespace {

using engine::MeshFilter;
using render_testing::RenderWorld;
using testing_support::LogCapture;

// The components text is pasted into the scene as it stands, so it must be a complete JSON object
// with its own braces. Null comes back when nothing was built or the object has no MeshFilter,
// which is why callers assert on the result before using it.
MeshFilter* filter_from_scene(RenderWorld& w, const std::string& components) {
    const auto built =
        w.build(R"({"objects": [{"name": "thing", "components": )" + components + "}]}");
    return built.empty() ? nullptr : built[0]->get_component<MeshFilter>();
}

TEST(MeshFilterShapes, SizeMeansWhatEachShapeSays) {
    struct Case {
        std::string shape;
        glm::vec3 size;
        glm::vec3 half_extents;
    };
    // Size parts that a shape ignores hold 9, a value that would show in the bounds if it were
    // used. The cylinder takes its width from x and its height from y, so {2, 4, 9} gives half
    // extents {1, 2, 1}; the sphere reads x alone, so 3 becomes 1.5 on each axis.
    const std::vector<Case> cases = {
        {"box", {2, 4, 6}, {1, 2, 3}},
        {"cylinder", {2, 4, 9}, {1, 2, 1}},
        {"sphere", {3, 9, 9}, {1.5f, 1.5f, 1.5f}},
        {"capsule", {1, 3, 9}, {0.5f, 1.5f, 0.5f}},
        {"plane", {10, 9, 20}, {5, 0, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shape);
        LogCapture log;
        RenderWorld w;
        const nlohmann::json fields = {{"shape", c.shape},
                                       {"size", {c.size.x, c.size.y, c.size.z}}};
        MeshFilter* filter = filter_from_scene(w, nlohmann::json{{"MeshFilter", fields}}.dump());
        ASSERT_TRUE(filter);
        ASSERT_TRUE(filter->mesh);
        EXPECT_EQ(filter->mesh->name, c.shape);
        const glm::vec3 extents = filter->mesh->bounds.extents();
        EXPECT_NEAR(extents.x, c.half_extents.x, 1e-5f);
        EXPECT_NEAR(extents.y, c.half_extents.y, 1e-5f);
        EXPECT_NEAR(extents.z, c.half_extents.z, 1e-5f);
        // Ignored size parts are no mistake, so they must not be logged.
        EXPECT_TRUE(log.lines().empty());
    }
}

TEST(MeshFilterShapes, BadShapeOrSizeLogsAndLeavesNoMesh) {
    struct Case {
        std::string fields;
        std::string line;
    };
    // Each line is only the start of the expected message. The two count rows stop before the
    // upper limit, so that number can change without touching this table.
    const std::vector<Case> cases = {
        {R"({"shape": "cube"})",
         "MeshFilter on thing: unknown shape \"cube\" (expected box, cylinder, sphere, capsule "
         "or plane); it has no mesh"},
        {R"({"shape": "Box"})", "MeshFilter on thing: unknown shape \"Box\""},
        {R"({"shape": "box", "size": [1, 0, 1]})",
         "MeshFilter on thing: a box needs a positive size; it has no mesh"},
        {R"({"shape": "sphere", "size": [-1, 1, 1]})",
         "MeshFilter on thing: a sphere needs a positive size.x"},
        {R"({"shape": "plane", "size": [1, 1, 0]})",
         "MeshFilter on thing: a plane needs a positive size.x and size.z"},
        {R"({"shape": "cylinder", "segments": 2})",
         "MeshFilter on thing: segments must be 0 or 3 to 1024, not 2; it has no mesh"},
        {R"({"shape": "box", "count": 0})", "MeshFilter on thing: a row needs a count of 1 to"},
        {R"({"shape": "box", "count": 5000})", "MeshFilter on thing: a row needs a count of 1 to"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields);
        LogCapture log;
        RenderWorld w;
        MeshFilter* filter = filter_from_scene(w, R"({"MeshFilter": )" + c.fields + "}");
        // The component itself must survive bad fields; only its mesh is missing.
        ASSERT_TRUE(filter);
        EXPECT_EQ(filter->mesh, nullptr);
        ASSERT_EQ(log.lines().size(), 1u);
        // Searching backwards from position 0 can match only at the very start, so a result of 0
        // means the logged line begins with the expected text.
        EXPECT_EQ(log.lines()[0].rfind(c.line, 0), 0u) << log.lines()[0];
    }
}

TEST(MeshFilterShapes, FiltersOfOneShapeAndSizeShareAMesh) {
    RenderWorld w;
    const auto built = w.build(R"({"objects": [
        {"name": "a", "components": {"MeshFilter": {"shape": "box", "size": [1, 2, 3]}}},
        {"name": "b", "components": {"MeshFilter": {"shape": "box", "size": [1, 2, 3]}}},
        {"name": "c", "components": {"MeshFilter": {"shape": "box", "size": [1, 2, 4]}}},
        {"name": "d", "components": {"MeshFilter": {"shape": "cylinder", "size": [1, 2, 3]}}}
    ]})");
    ASSERT_EQ(built.size(), 4u);
    // Reads the filter's current mesh at each call, so calls made after a rebuild see the new one.
    const auto mesh_of = [&](int i) { return built[i]->get_component<MeshFilter>()->mesh; };
    EXPECT_EQ(mesh_of(0), mesh_of(1));
    EXPECT_NE(mesh_of(0), mesh_of(2)) << "another size";
    EXPECT_NE(mesh_of(0), mesh_of(3)) << "another shape";
    EXPECT_EQ(mesh_of(2)->bounds.max.z, 2.0f);

    // A rebuilt filter picks the mesh of its new size; the others keep theirs.
    MeshFilter& b = *built[1]->get_component<MeshFilter>();
    b.size = {1, 2, 4};
    b.rebuild();
    // The filter b shared its mesh with a until now. The rebuild has to point b at another mesh
    // rather than reshape the shared one: a keeps its depth of 3, hence a max z of 1.5, while c's
    // depth of 4 gives 2.
    EXPECT_EQ(b.mesh, mesh_of(2));
    EXPECT_EQ(mesh_of(0)->bounds.max.z, 1.5f);

    // Another world builds its own.
    RenderWorld other;
    const auto again = other.build(
        R"({"objects": [{"name": "a", "components": {"MeshFilter": {"shape": "box", "size": [1, 2, 3]}}}]})");
    ASSERT_EQ(again.size(), 1u);
    // The first world is still alive here, so both meshes exist at once and different pointers
    // really mean different meshes.
    EXPECT_NE(again[0]->get_component<MeshFilter>()->mesh, mesh_of(0));
}

TEST(MeshFilterShapes, ARowRepeatsTheShapeAlongItsStep) {
    RenderWorld w;
    const auto built = w.build(R"({"objects": [
        {"name": "one", "components": {"MeshFilter": {"shape": "box", "size": [1, 2, 1]}}},
        {"name": "row", "components": {"MeshFilter": {"shape": "box", "size": [1, 2, 1],
                                                      "count": 4, "step": [3, 0, -1]}}},
        {"name": "same", "components": {"MeshFilter": {"shape": "box", "size": [1, 2, 1],
                                                       "count": 4, "step": [3, 0, -1]}}},
        {"name": "coarse", "components": {"MeshFilter": {"shape": "cylinder", "segments": 6}}},
        {"name": "fine", "components": {"MeshFilter": {"shape": "cylinder"}}}
    ]})");
    ASSERT_EQ(built.size(), 5u);
    const auto mesh_of = [&](int i) { return built[i]->get_component<MeshFilter>()->mesh; };
    // These four are dereferenced below; the mesh of "same" is only compared as a pointer.
    ASSERT_TRUE(mesh_of(0) && mesh_of(1) && mesh_of(3) && mesh_of(4));
    EXPECT_EQ(mesh_of(1)->triangle_count(), 4 * mesh_of(0)->triangle_count());
    // The first copy at the origin, the last three steps on.
    EXPECT_EQ(mesh_of(1)->bounds.min, glm::vec3(-0.5f, -1.0f, -3.5f));
    // Three steps of 3 put the last centre at x = 9, and half the width makes 9.5. In z, three
    // steps of -1 reach -3, so the minimum is -3.5 while the maximum stays at the first copy's
    // 0.5.
    EXPECT_EQ(mesh_of(1)->bounds.max, glm::vec3(9.5f, 1.0f, 0.5f));
    EXPECT_EQ(mesh_of(1), mesh_of(2)) << "rows alike share one mesh";
    EXPECT_NE(mesh_of(0), mesh_of(1));
    EXPECT_LT(mesh_of(3)->triangle_count(), mesh_of(4)->triangle_count());
    EXPECT_EQ(mesh_of(3)->triangle_count(), 4u * 6u) << "a cap, a side of two, a cap per segment";
}

TEST(MeshFilterShapes, NoShapeKeepsTheMeshCodeGave) {
    LogCapture log;
    RenderWorld w;
    engine::GameObject& object = w.world().create_object("custom");
    auto mesh = std::make_shared<engine::Mesh>(engine::make_sphere(2.0f));
    {
        // The inner block closes the construction scope before the first check, with the mesh
        // already assigned.
        engine::World::ConstructionScope scope(w.world());
        object.add_component<MeshFilter>().mesh = mesh;
    }
    EXPECT_EQ(object.get_component<MeshFilter>()->mesh, mesh);
    // With no shape set, a rebuild must neither clear nor replace the mesh, nor log anything.
    object.get_component<MeshFilter>()->rebuild();
    EXPECT_EQ(object.get_component<MeshFilter>()->mesh, mesh);
    EXPECT_TRUE(log.lines().empty());
}

TEST(CameraFields, UnusableClipsAndFieldOfViewFallBackWithALine) {
    struct Case {
        std::string fields;
        std::string fragment;
    };
    // Appended to the leading 0 in the last case, this makes 33 distances, one more than the 32
    // the camera keeps.
    std::string thirty_two_more;
    for (int i = 0; i < 32; ++i) thirty_two_more += ", 7";
    const std::vector<Case> cases = {
        {R"({"near_clip": 0})", "using 0.3 and 1000"},
        {R"({"near_clip": 5, "far_clip": 2})", "using 0.3 and 1000"},
        {R"({"field_of_view": 180})", "using 60"},
        {R"({"layer_cull_distances": [0)" + thirty_two_more + "]}", "the extra ones are ignored"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields);
        LogCapture log;
        RenderWorld w;
        const auto built = w.build(R"({"objects": [{"name": "cam", "components": {"Camera": )" +
                                   c.fields + "}}]}");
        ASSERT_EQ(built.size(), 1u);
        const auto* camera = built[0]->get_component<engine::Camera>();
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_NE(log.lines()[0].find(c.fragment), std::string::npos) << log.lines()[0];
        // These hold for every row, whichever field was bad: the camera stays usable, and the
        // distance list has 32 entries even where the scene gave none.
        EXPECT_GT(camera->near_clip, 0.0f);
        EXPECT_GT(camera->far_clip, camera->near_clip);
        EXPECT_LT(camera->field_of_view, 180.0f);
        EXPECT_EQ(camera->layer_cull_distances.size(), 32u);
    }
}

}  // namespace
