/*
 * Checks that CombineChildren merges the meshes under its root into one "Combined mesh" child per
 * material. The tests assemble scene JSON from piece strings and hand it to after_first_frame,
 * which builds the scene, runs one frame and sorts the root's children into results and pieces
 * that still have a renderer. The assertions then compare vertex counts, material names and
 * remaining components. A Group holds plain pointers into the world, so the TestWorld has to
 * outlive it.
 */
#include "scene/combine_children.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/mesh/mesh_filter.h"
#include "platform/render/mesh_renderer.h"
#include "support/test_world.h"

namespace {

using engine::GameObject;
using engine::MeshFilter;
using engine::MeshRenderer;

// A child "name" with a box mesh and the given material slots.
std::string piece(const std::string& name, const std::string& materials,
                  const std::string& extra = R"("position": [2, 0, 0],)") {
    // Both arguments are pasted in as raw JSON. The materials bring their own brackets and quotes,
    // and extra has to end in a comma because "components" follows it. Passing extra replaces the
    // default position, so the "hidden" piece below has none.
    return R"({"name": ")" + name + R"(", )" + extra +
           R"("components": {"MeshFilter": {"shape": "box"}, "MeshRenderer": {"materials": )" +
           materials + "}}}";
}

struct Group {
    std::vector<GameObject*> combined;  // "Combined mesh" children, in order
    int renderers_left = 0;             // on the source pieces
};

Group after_first_frame(testing_support::TestWorld& fixture, const std::string& children,
                        const std::string& root_components = "") {
    // The root is moved and turned so that vertices written in the wrong space show up in the
    // results. Any root_components text has to start with a comma, as it follows the
    // CombineChildren entry.
    fixture.build(R"({"objects": [{"name": "group", "position": [10, 0, 0], "euler": [0, 90, 0],
        "components": {"CombineChildren": {})" +
                  root_components + R"(}, "children": [)" + children + "]}]}");
    fixture.frames(1);
    Group group;
    GameObject* root = fixture.world().find("group");
    // Visits direct children only. The root's own renderer is not counted here, and the test that
    // gives it one checks it separately.
    for (engine::Transform* child : root->transform().children()) {
        GameObject& o = child->game_object();
        // The name is tested first because combined children have renderers too and would
        // otherwise count as pieces left over.
        if (o.name() == "Combined mesh") {
            group.combined.push_back(&o);
        } else if (o.get_component<MeshRenderer>()) {
            ++group.renderers_left;
        }
    }
    return group;
}

// Reads through the mesh unchecked, so a combined child that received no geometry must still have
// a mesh, just an empty one.
std::size_t vertices(GameObject* combined) {
    return combined->get_component<MeshFilter>()->mesh->positions.size();
}

std::string material_of(GameObject* combined) {
    return combined->get_component<MeshRenderer>()->materials.at(0)->name;
}

TEST(CombineChildrenTest, PiecesOfOneMaterialBecomeOneMeshWhereTheyWere) {
    testing_support::TestWorld fixture;
    const Group group =
        after_first_frame(fixture, piece("a", R"(["asphalt"])") + "," +
                                       piece("b", R"(["asphalt"])", R"("position": [0, 0, 5],)"));
    ASSERT_EQ(group.combined.size(), 1u);
    EXPECT_EQ(group.renderers_left, 0);
    EXPECT_EQ(material_of(group.combined[0]), "asphalt");
    const auto& mesh = *group.combined[0]->get_component<MeshFilter>()->mesh;
    // Piece a can still serve as the measure after the merge, because sources lose their renderer
    // but keep their filter.
    const auto& box = *fixture.world().find("a")->get_component<MeshFilter>()->mesh;
    EXPECT_EQ(mesh.positions.size(), 2 * box.positions.size());
    EXPECT_EQ(mesh.indices.size(), 2 * box.indices.size());
    // Expressed in the root's space: b's centre sits at its local (0, 0, 5).
    glm::vec3 sum(0.0f);
    // Pieces are appended in child order, so b's vertices are the second half. A box is centred on
    // its own origin, which makes their average b's position. In world space the root's quarter
    // turn would bring z to about 0 instead of 5.
    for (std::size_t i = box.positions.size(); i < mesh.positions.size(); ++i)
        sum += mesh.positions[i];
    const glm::vec3 centre = sum / static_cast<float>(box.positions.size());
    EXPECT_NEAR(centre.z, 5.0f, 1e-4f);
    EXPECT_NEAR(centre.x, 0.0f, 1e-4f);
    const engine::Transform& out = group.combined[0]->transform();
    // The vertices are already in the root's space, so an offset or scale on this child would be
    // applied on top of them.
    EXPECT_EQ(out.local_position(), glm::vec3(0.0f));
    EXPECT_EQ(out.local_scale(), glm::vec3(1.0f));
}

TEST(CombineChildrenTest, WhatIsLeftAlone) {
    testing_support::TestWorld fixture;
    // Each of the first four pieces breaks one condition for merging: a single slot, a material in
    // it, being active, having a mesh. Only the last meets them all.
    const std::string children =
        piece("two_slots", R"(["grass", "water"])") + "," + piece("no_material", "[null]") + "," +
        piece("hidden", R"(["asphalt"])", R"("active": false,)") + "," +
        R"({"name": "no_mesh", "components": {"MeshFilter": {}, "MeshRenderer": {"materials": ["concrete"]}}},)" +
        piece("kept", R"(["asphalt"])");
    const Group group = after_first_frame(fixture, children);
    // Materials in the order first met: grass and water (empty meshes), concrete (empty), asphalt.
    std::vector<std::string> materials;
    for (GameObject* c : group.combined) materials.push_back(material_of(c));
    // The hidden asphalt piece stands before the concrete one, yet asphalt comes last, so an
    // inactive piece does not register its material. The null slot adds no entry, while both slots
    // of two_slots do.
    EXPECT_EQ(materials, (std::vector<std::string>{"grass", "water", "concrete", "asphalt"}));
    EXPECT_EQ(vertices(group.combined[0]), 0u);
    EXPECT_EQ(vertices(group.combined[1]), 0u);
    EXPECT_EQ(vertices(group.combined[2]), 0u);
    EXPECT_GT(vertices(group.combined[3]), 0u) << "only the active single-slot piece";
    // two_slots, no_material, hidden and no_mesh keep their renderers; kept loses its own.
    EXPECT_EQ(group.renderers_left, 4);
    EXPECT_EQ(fixture.world().find("kept")->get_component<MeshRenderer>(), nullptr);
    EXPECT_NE(fixture.world().find("kept")->get_component<MeshFilter>(), nullptr)
        << "sources keep their filters";
}

TEST(CombineChildrenTest, TheRootsOwnMeshIsCombinedToo) {
    testing_support::TestWorld fixture;
    const Group group = after_first_frame(
        fixture, piece("a", R"(["grass"])"),
        R"(, "MeshFilter": {"shape": "box"}, "MeshRenderer": {"materials": ["grass"]})");
    ASSERT_EQ(group.combined.size(), 1u);
    const auto* root = fixture.world().find("group");
    EXPECT_EQ(root->get_component<MeshRenderer>(), nullptr);
    // The root and its one child are equal boxes, so the result has twice the vertices of the
    // root's own mesh.
    EXPECT_EQ(vertices(group.combined[0]),
              2 * root->get_component<MeshFilter>()->mesh->positions.size());
}

TEST(CombineChildrenTest, FiftyPiecesOfThreeMaterialsDrawWithThreeRenderers) {
    testing_support::TestWorld fixture;
    const char* materials[] = {"asphalt", "grass", "building_grey"};
    std::string children;
    for (int i = 0; i < 50; ++i) {
        if (i) children += ",";
        // With i % 3, asphalt and grass get 17 pieces each and building_grey gets 16.
        children +=
            piece("p" + std::to_string(i), std::string(R"([")") + materials[i % 3] + R"("])",
                  R"("position": [)" + std::to_string(i) + ", 0, 0],");
    }
    const Group group = after_first_frame(fixture, children);
    EXPECT_EQ(group.combined.size(), 3u);
    EXPECT_EQ(group.renderers_left, 0);
    int drawing = 0;
    for (MeshRenderer* r :
         fixture.world().find("group")->get_components_in_children<MeshRenderer>()) {
        // The comparison adds 1 or 0, so only the combined children's renderers are counted;
        // renderers_left above covers the source pieces.
        drawing += r->game_object().name() == "Combined mesh";
    }
    EXPECT_EQ(drawing, 3);
}

}  // namespace
