/*
 * Tests two car components in small worlds built from JSON: a beacon switched by a screen button,
 * and the random paint of traffic cars. Each test builds its world through the fixture's rig, runs
 * a frame so the components have started, then reads back the state they left. A beacon press,
 * sent through the button or called directly, changes a count at once, and the next frame turns
 * that count into the object's active state. The paint tests compare material pointers as well as
 * colours, because a car must paint its own copy.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "ads/rotator_reclam.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"
#include "platform/ui/button.h"
#include "vehicle/aicar_randomcolor.h"
#include "vehicle/migalka.h"
#include "vehicle_game/game_rig.h"

namespace {

using engine::GameObject;
using game::AIcar_randomcolor;
using game::Migalka;
using game::rotator_reclam;
using testing_support::GameRig;

// A power of two is exact in binary, so adding up frame times brings in no rounding.
constexpr float kDt = 1.0f / 64.0f;

// ---- Beacon ------------------------------------------------------------------

class BeaconTest : public ::testing::Test {
protected:
    // `fields` is the whole JSON object for the component, braces included, so "{}" leaves every
    // field at its default. The button names its target, component and operation as text, and
    // these must match the car built above it.
    Migalka& build(const std::string& fields) {
        rig.t.build(R"({"objects": [
            {"name": "car01", "children": [{"name": "sirena"}],
             "components": {"Migalka": )" +
                    fields + R"(}},
            {"name": "Canvas", "components": {"Canvas": {}}, "children": [
              {"name": "button_migalka", "components": {"UIRect": {}, "UIImage": {},
                "Button": {"target": "car01", "component": "Migalka",
                           "operation": "button_migalka"}}}]}]})");
        GameObject& car = rig.find("car01");
        // Taken from the hierarchy and not from the component's field, so a test can watch the
        // child even when the beacon was never told about it.
        sirena = car.transform().children().front()->game_object().handle();
        return *car.get_component<Migalka>();
    }

    GameRig rig;
    engine::Handle<GameObject> sirena;
};

TEST_F(BeaconTest, StartsOffAndEachPressFlipsItInTheNextFrame) {
    Migalka& beacon = build(R"({"sirena": "car01/sirena"})");
    rig.t.frames(1, kDt);
    EXPECT_FALSE(sirena->active_self());

    for (const bool on : {true, false, true, false}) {
        SCOPED_TRACE(on ? "on" : "off");
        // The flag is static and stays set after a press. Without this reset only the first pass
        // of the loop would show that a press sets it.
        rotator_reclam::reclam_on_easy = false;
        ASSERT_EQ(engine::press_control(rig.world(), "button_migalka"), "");
        // The count moves with the press itself, 0 to 1 and back to 0, while the object follows
        // only after the frame below.
        EXPECT_EQ(beacon.migalkaChangeCount, on ? 1 : 0);
        EXPECT_TRUE(rotator_reclam::reclam_on_easy) << "every press asks for an ad";
        rig.t.frames(1, kDt);
        EXPECT_EQ(sirena->active_self(), on);
    }
}

TEST_F(BeaconTest, ACountOtherThanZeroOrOneLeavesTheBeaconAsItIs) {
    Migalka& beacon = build(R"({"sirena": "car01/sirena", "migalkaChangeCount": 1})");
    rig.t.frames(1, kDt);
    EXPECT_TRUE(sirena->active_self()) << "start switches it off, the frame's update on again";

    // With a count of 5 the object is set by hand to off and then to on, and must hold each for
    // three frames. One direction alone would also pass if 5 simply forced that state.
    beacon.migalkaChangeCount = 5;
    sirena->set_active(false);
    rig.t.frames(3, kDt);
    EXPECT_FALSE(sirena->active_self());
    sirena->set_active(true);
    rig.t.frames(3, kDt);
    EXPECT_TRUE(sirena->active_self());

    beacon.button_migalka();
    // A press adds one here, 5 to 6; the return to zero seen above happens from 1.
    EXPECT_EQ(beacon.migalkaChangeCount, 6);
}

TEST_F(BeaconTest, WithoutABeaconObjectThePressStillCounts) {
    Migalka& beacon = build("{}");
    rig.t.frames(1, kDt);
    beacon.button_migalka();
    rig.t.frames(1, kDt);
    EXPECT_EQ(beacon.migalkaChangeCount, 1);
    EXPECT_TRUE(sirena->active_self()) << "not its beacon: untouched";
}

// ---- Traffic car colours -------------------------------------------------------------

class CarColourTest : public ::testing::Test {
protected:
    GameRig rig;
};

// 200 cars over 4 colours gives about 50 each if the draw is even, with a standard deviation near
// 6. The floor of 25 is thus some four deviations down, low enough for chance but high enough to
// catch a lopsided draw.
TEST_F(CarColourTest, EachCarGetsOneListedColourOnItsOwnMaterial) {
    const std::vector<glm::vec4> palette = {
        {1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {0.5f, 0.5f, 0.5f, 1}};
    std::string cars;
    for (int i = 0; i < 200; ++i) {
        cars += (i ? ", " : "") + std::string(R"({"name": "car_)") + std::to_string(i) +
                R"(", "components": {"MeshFilter": {"shape": "box"},
                  "MeshRenderer": {"materials": ["car_paint_white"]},
                  "AIcar_randomcolor": {"car_colors": [[1, 0, 0, 1], [0, 1, 0, 1],
                                                       [0, 0, 1, 1], [0.5, 0.5, 0.5, 1]]}}})";
    }
    // A car of the same shared material without the component keeps its paint.
    cars += R"(, {"name": "parked", "components": {"MeshFilter": {"shape": "box"},
                  "MeshRenderer": {"materials": ["car_paint_white"]}}})";
    const auto roots = rig.t.build(R"({"objects": [)" + cars + "]}");
    const auto shared = rig.world().assets().get<engine::Material>("car_paint_white");
    // Copied by value before the first frame, so a later change to the shared material would show
    // up against it.
    const glm::vec4 white = shared->color;
    rig.t.frames(1, kDt);

    std::map<int, int> picks;
    for (GameObject* car : roots) {
        const auto* renderer = car->get_component<engine::MeshRenderer>();
        if (car->name() == "parked") {
            EXPECT_EQ(renderer->material(), shared.get());
            continue;
        }
        const auto* colours = car->get_component<AIcar_randomcolor>();
        EXPECT_EQ(colours->thisRenderer.get(), renderer);
        ASSERT_NE(renderer->material(), shared.get()) << car->name() << " painted the shared one";
        int index = -1;
        for (std::size_t i = 0; i < palette.size(); ++i) {
            // Exact comparison works because 0, 0.5 and 1 have exact float forms. A palette entry
            // such as 0.3 could need a tolerance.
            if (renderer->material()->color == palette[i]) index = static_cast<int>(i);
        }
        EXPECT_GE(index, 0) << car->name() << " got a colour not in its list";
        ++picks[index];
    }
    EXPECT_EQ(shared->color, white);
    // Every entry can come up, the last one included.
    EXPECT_EQ(picks.size(), palette.size());
    for (const auto& [index, count] : picks) EXPECT_GT(count, 25) << "colour " << index;
}

TEST_F(CarColourTest, EmptyListOrNoRendererLeavesTheCarAsItIs) {
    // The first car has a renderer but no colours, so it must still point at the shared material
    // and not at a copy. The second has a colour but nothing to paint, and must get through its
    // first frame with an empty renderer handle.
    const auto roots = rig.t.build(R"({"objects": [
        {"name": "plain", "components": {"MeshFilter": {"shape": "box"},
          "MeshRenderer": {"materials": ["car_paint_blue"]}, "AIcar_randomcolor": {}}},
        {"name": "ghost", "components": {"AIcar_randomcolor": {"car_colors": [[1, 0, 0, 1]]}}}]})");
    rig.t.frames(1, kDt);
    const auto* renderer = roots[0]->get_component<engine::MeshRenderer>();
    EXPECT_EQ(renderer->material(),
              rig.world().assets().get<engine::Material>("car_paint_blue").get());
    EXPECT_FALSE(roots[1]->get_component<AIcar_randomcolor>()->thisRenderer);
}

}  // namespace
