// Templates that would multiply without end: one that instantiates itself,
// and the cap on what templates may keep alive in a world.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "platform/core/world.h"
#include "platform/scene_io/scene_loader.h"
#include "support/test_world.h"

namespace {

using engine::SceneLoader;
using testing_support::LogCapture;
using testing_support::TempDir;
using testing_support::TestWorld;

// A one-object template whose components are `components` (JSON members).
std::string template_text(const std::string& name, const std::string& components,
                          const std::string& children = "") {
    return R"({"objects": [{"name": ")" + name + R"(", "components": {)" + components + "}" +
           (children.empty() ? "" : R"(, "children": [)" + children + "]") + "}]}";
}

std::string spawner(const std::string& templates, int amount = 2) {
    return R"("Spawner2": {"spawn_points": [], "enemy_templates": [)" + templates +
           R"(], "amount_enemy": )" + std::to_string(amount) + "}";
}

class RunawayTemplatesTest : public ::testing::Test {
protected:
    void write(const std::map<std::string, std::string>& templates) {
        for (const auto& [name, text] : templates)
            std::ofstream(dir.path() / (name + ".json")) << text;
    }
    engine::GameObject* place(const std::string& name) {
        return w.world().instantiate(name, glm::vec3(0), glm::quat(1, 0, 0, 0));
    }

    TempDir dir;
    TestWorld w;
    SceneLoader loader{{}, dir.path()};
    LogCapture log;
};

// Each field that names templates is followed, through any number of
// templates and from children as well as roots.
TEST_F(RunawayTemplatesTest, ATemplateThatInstantiatesItselfIsRefused) {
    struct Case {
        const char* what;
        std::map<std::string, std::string> templates;
        const char* refused;  // the template placed
        const char* message;  // object, field and the way round
    };
    const Case cases[] = {
        {"a spawner of its own template",
         {{"swarm", template_text("swarm", spawner(R"("swarm")"))}},
         "swarm",
         R"(swarm.json: object "swarm": component "Spawner2", field "enemy_templates": )"
         "the template instantiates itself (swarm -> swarm)"},
        {"among other templates of the list",
         {{"swarm", template_text("swarm", spawner(R"("leaf", "swarm")"))},
          {"leaf", template_text("leaf", "")}},
         "swarm",
         "(swarm -> swarm)"},
        {"from a child, through an effect and a traffic list",
         {{"a",
           template_text("a", "", R"({"name": "kid", "components": {)" + spawner(R"("b")") + "}}")},
          {"b", template_text("b", R"("pedestrian_effects": {"blood_effect": "c"})")},
          {"c", template_text("c", R"("AIContoller": {"humansTemplates": ["a"]})")}},
         "a",
         R"(object "a/kid": component "Spawner2", field "enemy_templates": )"
         "the template instantiates itself (a -> b -> c -> a)"},
        {"a member of the loop, placed itself",
         {{"a", template_text("a", spawner(R"("b")"))},
          {"b", template_text("b", R"("crash_feedback": {"sparks": "a"})")}},
         "b",
         R"(field "sparks": the template instantiates itself (b -> a -> b))"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir files;
        for (const auto& [name, text] : c.templates) {
            std::ofstream(files.path() / (name + ".json")) << text;
        }
        SceneLoader content({}, files.path());
        w.world().set_content(&content);
        const std::size_t before = log.lines().size();
        EXPECT_EQ(place(c.refused), nullptr);
        EXPECT_EQ(place(c.refused), nullptr);
        ASSERT_EQ(log.lines().size(), before + 1) << "refused once, remembered after";
        EXPECT_NE(log.lines().back().find("Template refused: "), std::string::npos);
        EXPECT_NE(log.lines().back().find(c.message), std::string::npos) << log.lines().back();
        w.world().set_content(nullptr);
    }
}

// Chains, shared templates and loops elsewhere are not loops through the
// template placed: it builds, and only the looping one is refused.
TEST_F(RunawayTemplatesTest, TemplatesNamingOthersWithoutALoopBuild) {
    write({{"top", template_text("top", spawner(R"("left", "right", "far")"))},
           {"left", template_text("left", R"("pedestrian_effects": {"hit_effect": "leaf"})")},
           {"right", template_text("right", spawner(R"("leaf", "left")"))},
           {"leaf", template_text("leaf", "")},
           {"far", template_text("far", spawner(R"("loop")"))},
           {"loop", template_text("loop", R"("moneta": {"ring_sound_destroy": "loop"})")}});
    w.world().set_content(&loader);
    for (const char* name : {"top", "left", "right", "leaf", "far"}) {
        EXPECT_NE(place(name), nullptr) << name;
    }
    EXPECT_EQ(log.lines(), std::vector<std::string>{});
    EXPECT_EQ(place("loop"), nullptr);
    EXPECT_TRUE(log.contains("(loop -> loop)"));
}

// The loop as play meets it: a scene's spawner places a template that spawns
// two of itself. Refused, the scene gets its one copy and no more.
TEST_F(RunawayTemplatesTest, ASelfSpawningTemplateDoesNotMultiplyFrameByFrame) {
    write({{"swarm", R"({"objects": [{"name": "swarm", "components": {"Spawner2": {
                          "spawn_points": ["swarm"], "enemy_templates": ["swarm"],
                          "amount_enemy": 2}}}]})"}});
    w.world().set_content(&loader);
    w.build(R"({"objects": [{"name": "spot"}, {"name": "nest", "components": {"Spawner2": {
        "spawn_points": ["spot"], "enemy_templates": ["swarm"], "amount_enemy": 1}}}]})");
    w.frames(12);
    EXPECT_EQ(w.world().object_count(), 2u);
    EXPECT_TRUE(log.contains("the template instantiates itself (swarm -> swarm)"));
}

TEST_F(RunawayTemplatesTest, LiveTemplateObjectsAreCappedPerWorld) {
    write({{"pebble", template_text("pebble", "")}});
    w.world().set_content(&loader);
    std::vector<engine::GameObject*> made;
    for (std::size_t n = 0; n < engine::World::kMaxTemplateInstances; ++n) {
        made.push_back(place("pebble"));
        ASSERT_NE(made.back(), nullptr) << n;
    }
    // A scene's own objects do not count against templates.
    w.build(R"({"objects": [{"name": "rock"}]})");
    EXPECT_EQ(place("pebble"), nullptr);
    EXPECT_EQ(place("pebble"), nullptr);
    EXPECT_EQ(log.lines().size(), 1u) << "logged once";
    EXPECT_TRUE(log.contains("objects made from templates are alive"));

    // Room made by removing one is room for one more.
    w.world().destroy(*made.front());
    w.frames(1);
    EXPECT_NE(place("pebble"), nullptr);
    EXPECT_EQ(place("pebble"), nullptr);
}

}  // namespace
