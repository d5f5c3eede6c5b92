/*
 * Checks how materials get from materials.json to what is drawn. The loading tests install the
 * material assets into a bare AssetLibrary, then read back both the assets and the captured log;
 * the capture has to exist before install_material_assets runs, because the messages about bad
 * entries are counted straight after it. The MaterialInstance tests build a small headless scene
 * instead, and check that a renderer's own copy takes over its first slot while the shared asset
 * and the other renderer stay as they were.
 */
#include "platform/render/material.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/render/mesh_renderer.h"
#include "platform/render/visibility.h"
#include "render_fixture.h"
#include "support/test_world.h"

namespace {

using engine::Material;
using engine::MeshRenderer;
using testing_support::LogCapture;
using testing_support::TempDir;

// The stream is a temporary, so it is flushed and closed at the end of the statement. A loader
// called on the next line therefore reads the complete text.
void write_file(const std::filesystem::path& file, const std::string& text) {
    std::ofstream(file) << text;
}

TEST(MaterialAssets, GoodEntriesLoadAndBadOnesAreSkippedWithTheirName) {
    TempDir dir;
    write_file(dir.path() / "materials.json", R"({
        "asphalt": {"color": [0.2, 0.2, 0.25, 1]},
        "grass": {"color": [0.3, 0.6, 0.2]},
        "not_an_object": [1, 0, 0],
        "no_color": {},
        "short_color": {"color": [1, 0]},
        "text_color": {"color": [1, "red", 0]},
        "too_bright": {"color": [1.5, 0, 0]},
        "misspelt": {"colour": [1, 0, 0]},
        "gold": {"color": [1, 0.8, 0.2], "specular": 0.9, "emission": 0.4},
        "offices": {"color": [0.6, 0.6, 0.6], "facade": true},
        "too_shiny": {"color": [1, 1, 1], "specular": 2},
        "text_glow": {"color": [1, 1, 1], "emission": "bright"},
        "facade_number": {"color": [1, 1, 1], "facade": 1},
        "indoor_wall": {"color": [0.9, 0.9, 0.9], "casts_shadows": false},
        "shadow_word": {"color": [1, 1, 1], "casts_shadows": "no"}
    })");
    LogCapture log;
    engine::AssetLibrary assets;
    engine::install_material_assets(assets, dir.path());

    // Ten of the fifteen entries above are bad. The exact count also fails if a good entry logs
    // something or a bad one logs twice, and the loop then ties a message to each bad name.
    const std::vector<std::string> bad = {
        "not_an_object", "no_color",  "short_color", "text_color",    "too_bright",
        "misspelt",      "too_shiny", "text_glow",   "facade_number", "shadow_word"};
    EXPECT_EQ(log.lines().size(), bad.size());
    for (const std::string& name : bad) {
        EXPECT_TRUE(log.contains("material \"" + name + "\" skipped")) << name;
    }

    const auto asphalt = assets.get<Material>("asphalt");
    ASSERT_TRUE(asphalt);
    EXPECT_EQ(asphalt->name, "asphalt");
    EXPECT_EQ(asphalt->color, glm::vec4(0.2f, 0.2f, 0.25f, 1.0f));
    EXPECT_EQ(assets.get<Material>("grass")->color, glm::vec4(0.3f, 0.6f, 0.2f, 1.0f))
        << "alpha left out is opaque";
    // This compares the handles, not the contents: a second request has to give back the same
    // object.
    EXPECT_EQ(assets.get<Material>("asphalt"), asphalt) << "one shared asset per name";
    EXPECT_EQ(asphalt->specular, 0.0f) << "plain by default";
    EXPECT_EQ(asphalt->emission, 0.0f);
    EXPECT_FALSE(asphalt->facade);
    EXPECT_TRUE(asphalt->casts_shadows) << "every surface casts by default";
    EXPECT_FALSE(assets.get<Material>("indoor_wall")->casts_shadows);
    const auto gold = assets.get<Material>("gold");
    EXPECT_FLOAT_EQ(gold->specular, 0.9f);
    EXPECT_FLOAT_EQ(gold->emission, 0.4f);
    EXPECT_EQ(gold->name, "gold");
    EXPECT_TRUE(assets.get<Material>("offices")->facade);

    // A skipped or unknown name still loads, in the default colour, said once.
    const std::size_t before = log.lines().size();
    // The first pass adds one log line for the missing name and the second must add none, which is
    // why the total below is before + 1 and not before + 2. Both passes get a usable material that
    // keeps the requested name.
    for (int i = 0; i < 2; ++i) {
        const auto skipped = assets.get<Material>("too_bright");
        ASSERT_TRUE(skipped);
        EXPECT_EQ(skipped->name, "too_bright");
        EXPECT_EQ(skipped->color, engine::default_material().color);
    }
    EXPECT_EQ(log.lines().size(), before + 1);
    EXPECT_TRUE(log.contains("material \"too_bright\" is not in"));
}

TEST(MaterialAssets, MissingOrBrokenFileIsSaidOnceAndNamesStillLoad) {
    struct Case {
        std::string label;
        std::string text;  // empty: no file
    };
    // The second text is cut off and cannot be parsed. The third is valid JSON, but its top level
    // is a list where named entries are needed.
    for (const Case& c : std::vector<Case>{
             {"no file", ""}, {"not JSON", "{\"asphalt\": ["}, {"a list", "[1, 2]"}}) {
        SCOPED_TRACE(c.label);
        // The folder, log and library are made anew for each case, so a message from one case
        // cannot count towards the next.
        TempDir dir;
        if (!c.text.empty()) write_file(dir.path() / "materials.json", c.text);
        LogCapture log;
        engine::AssetLibrary assets;
        engine::install_material_assets(assets, dir.path());
        // Counted before any material is requested, because asking for a name that was not loaded
        // logs a line of its own.
        EXPECT_EQ(log.lines().size(), 1u);
        EXPECT_TRUE(log.contains("materials.json"));
        const auto asphalt = assets.get<Material>("asphalt");
        ASSERT_TRUE(asphalt);
        EXPECT_EQ(asphalt->color, engine::default_material().color);
    }
}

TEST(MaterialAssets, ShippedMaterialsAllLoad) {
    LogCapture log;
    engine::AssetLibrary assets;
    engine::install_material_assets(assets, GAME_CONTENT_DIR);
    for (const char* name :
         {"asphalt", "grass", "concrete", "building_brick", "building_beige", "glass",
          "car_paint_red", "wheel_rubber", "water", "road_line_white", "road_line_yellow"}) {
        const auto material = assets.get<Material>(name);
        ASSERT_TRUE(material) << name;
        // A name that failed to load still returns a material, so the null check alone proves
        // little. The fallback has the default colour, and differing from it shows that the entry
        // was really read. In turn, none of these materials may be given exactly that colour.
        EXPECT_NE(material->color, engine::default_material().color) << name;
    }
    // Installing logs a line for a bad entry, so an empty log also covers shipped entries that are
    // not in the list above.
    EXPECT_EQ(log.lines(), std::vector<std::string>{});
    EXPECT_LT(assets.get<Material>("glass")->color.a, 1.0f) << "glass is see-through";
}

// Two boxes share "paint", and car_a has "chrome" in a second slot, so a test can see whether a
// change to one renderer leaks into the other or into a neighbouring slot.
class MaterialInstance : public ::testing::Test {
protected:
    void SetUp() override {
        // The file is written and installed before the scene is built, because the build looks up
        // the scene's material names in this world's library.
        write_file(
            dir.path() / "materials.json",
            R"({"paint": {"color": [0.8, 0.1, 0.1, 1]}, "chrome": {"color": [0.9, 0.9, 0.9]}})");
        engine::install_material_assets(w.world().assets(), dir.path());
        w.build(R"({"objects": [
            {"name": "cam", "components": {"Camera": {}}},
            {"name": "car_a", "position": [-2, 0, 10], "components": {
                "MeshFilter": {"shape": "box"}, "MeshRenderer": {"materials": ["paint", "chrome"]}}},
            {"name": "car_b", "position": [2, 0, 10], "components": {
                "MeshFilter": {"shape": "box"}, "MeshRenderer": {"materials": ["paint"]}}}
        ]})");
        a = w.world().find("car_a")->get_component<MeshRenderer>();
        b = w.world().find("car_b")->get_component<MeshRenderer>();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can use both
        // pointers unchecked.
        ASSERT_TRUE(a && b);
    }

    // Culls a new frame on each call, so the colour reflects changes made since the last one. Only
    // the first camera's opaque list is searched, which suits the fully opaque colours used here,
    // and the first item of the renderer is returned.
    glm::vec4 drawn_color(const MeshRenderer* renderer) {
        const engine::FrameView frame = engine::cull_frame(w.world());
        for (const engine::DrawItem& item : frame.cameras.at(0).opaque) {
            if (item.renderer == renderer) return item.color;
        }
        // The fatal assertion macros need a function returning void, so this records a failure and
        // goes on to return a zero colour.
        ADD_FAILURE() << "not drawn";
        return {};
    }

    TempDir dir;
    render_testing::RenderWorld w;
    MeshRenderer* a = nullptr;
    MeshRenderer* b = nullptr;
};

TEST_F(MaterialInstance, IsThisRenderersOwnCopy) {
    const auto shared = w.world().assets().get<Material>("paint");
    ASSERT_EQ(a->material(), shared.get());
    ASSERT_EQ(b->material(), shared.get());

    // Besides returning the copy, this call puts it in slot zero of a's materials, which is why
    // material() gives the copy afterwards.
    const auto own = a->material_instance();
    ASSERT_TRUE(own);
    EXPECT_NE(own, shared);
    EXPECT_EQ(own->color, shared->color) << "starts as a copy";
    EXPECT_EQ(a->material_instance(), own) << "later calls return the same copy";
    EXPECT_EQ(a->material(), own.get());
    EXPECT_EQ(a->materials[1], w.world().assets().get<Material>("chrome")) << "other slots stay";

    // The edit goes through the handle alone, with no call back to the renderer, and still has to
    // show in the next culled frame.
    own->color = {0.0f, 0.0f, 1.0f, 1.0f};
    EXPECT_EQ(shared->color, glm::vec4(0.8f, 0.1f, 0.1f, 1.0f));
    EXPECT_EQ(b->material(), shared.get());
    EXPECT_EQ(drawn_color(a), glm::vec4(0.0f, 0.0f, 1.0f, 1.0f));
    EXPECT_EQ(drawn_color(b), shared->color);
}

TEST_F(MaterialInstance, FollowsANewSlotZero) {
    // Holding on to the first copy keeps it alive, so the second cannot be given the same address
    // and the comparison below means what it says.
    const auto first = a->material_instance();
    a->materials[0] = w.world().assets().get<Material>("chrome");
    const auto second = a->material_instance();
    EXPECT_NE(second, first);
    EXPECT_EQ(second->color, glm::vec4(0.9f, 0.9f, 0.9f, 1.0f)) << "a copy of the new material";
}

TEST_F(MaterialInstance, WithoutAMaterialCopiesTheDefault) {
    // Removes the chrome slot too, leaving no slot zero to copy. The instance must then start from
    // the default material and become what material() returns.
    a->materials.clear();
    EXPECT_EQ(a->material(), nullptr);
    const auto own = a->material_instance();
    ASSERT_TRUE(own);
    EXPECT_EQ(own->color, engine::default_material().color);
    EXPECT_EQ(a->material(), own.get());
}

}  // namespace
