/*
 * Runs a Spawner2 in a small world and checks how many objects it makes, where it puts them, and
 * which amounts a scene may carry. Two tests build a scene from JSON text, run one frame so the
 * spawner acts, then count objects by template name. The range test stops at
 * SceneLoader::check_text, so it needs no frame and no spawned object.
 */
#include "population/spawner2.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/scene_io/scene_loader.h"
#include "population/pedestrian_rig.h"

namespace {

using testing_support::LogCapture;
using testing_support::PedestrianRig;

// Adds the comparison itself, so a match counts 1 and any other name 0; created objects are
// recognised because they carry their template's name.
int count_named(engine::World& world, const std::string& name) {
    int n = 0;
    for (engine::GameObject* o : world.objects_in_hierarchy_order()) n += o->name() == name;
    return n;
}

TEST(Spawner2Test, CreatesTheAmountRoundedUpAtItsPoints) {
    struct Case {
        float amount;
        int created;
    };
    // A fraction asks for a whole extra object: 1.2 gives 2 and 2.5 gives 3, while 0 gives none.
    // Each case gets its own rig, so counts start from zero.
    for (const Case c : {Case{0.0f, 0}, Case{1.0f, 1}, Case{1.2f, 2}, Case{2.5f, 3}}) {
        PedestrianRig rig;
        rig.t.build(R"({"objects": [
            {"name": "a", "position": [3, 0.25, 0]}, {"name": "b", "position": [-3, 0.25, 0]},
            {"name": "spawner", "components": {"Spawner2": {"spawn_points": ["a", "b"],
             "enemy_templates": ["bottle", "phone"], "amount_enemy": )" +
                    std::to_string(c.amount) + "}}}]}");
        rig.t.frames(1);
        auto* spawner = rig.t.world().find("spawner")->get_component<game::Spawner2>();
        EXPECT_EQ(spawner->i, c.created) << c.amount;
        // Either template may be chosen, so only the sum of both names is fixed.
        const int made = count_named(rig.t.world(), "bottle") + count_named(rig.t.world(), "phone");
        EXPECT_EQ(made, c.created) << c.amount;
        for (engine::GameObject* o : rig.t.world().objects_in_hierarchy_order()) {
            if (o->name() != "bottle" && o->name() != "phone") continue;
            // Points a and b sit at x 3 and -3, so the absolute value accepts both.
            EXPECT_EQ(std::abs(o->transform().position().x), 3.0f) << "at a point";
        }
    }
}

// Counts the game's scenes use load; one past the limit, or one no count
// can be, refuses the scene at load instead of spawning until memory runs out.
TEST(Spawner2Test, AnAmountOutOfRangeRefusesTheSceneAtLoad) {
    struct Case {
        const char* amount;
        bool loads;
    };
    const Case cases[] = {
        {"0", true},      {"1", true},      {"30", true},    {"500", true},
        {"499.5", true},  {"500.5", false}, {"501", false},  {"1e30", false},
        {"1e308", false}, {"-1", false},    {"-0.5", false}, {"-1e30", false},
    };
    PedestrianRig rig;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.amount);
        const auto checked = engine::SceneLoader::check_text(
            rig.t.registry(),
            std::string(R"({"objects": [{"name": "spawner", "components": {"Spawner2": {
                "spawn_points": [], "enemy_templates": ["bottle"], "amount_enemy": )") +
                c.amount + "}}}]}",
            "crowd.json");
        EXPECT_EQ(checked.document.has_value(), c.loads) << checked.error;
        if (c.loads) continue;
        EXPECT_NE(checked.error.find(R"(crowd.json: object "spawner": component "Spawner2", )"
                                     R"(field "amount_enemy" (float in 0..500): out of range)"),
                  std::string::npos)
            << checked.error;
    }
}

TEST(Spawner2Test, NothingToChooseFromCreatesNothingAndSaysSo) {
    PedestrianRig rig;
    LogCapture log;
    rig.t.build(R"({"objects": [{"name": "spawner", "components": {"Spawner2": {
        "spawn_points": [], "enemy_templates": ["bottle"], "amount_enemy": 3}}}]})");
    rig.t.frames(1);
    // A template alone is not enough: with an empty point list the amount of 3 is dropped.
    EXPECT_EQ(count_named(rig.t.world(), "bottle"), 0);
    EXPECT_TRUE(log.contains("Spawner2: spawner has no templates or no spawn points"));
}

}  // namespace
