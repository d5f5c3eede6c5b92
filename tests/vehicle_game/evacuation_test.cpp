/*
 * Checks a button-driven teleport by building small JSON scenes, stepping frames by hand and
 * reading back the car's position, the button's visibility, the sound and an ad flag. The
 * component under test keeps one countdown, reloadtime, which gates both the move and the button
 * at a threshold of one second. The fixture's build() has to run before the car, button or sound
 * accessors are used, because it fills the pointers they read. Tests needing a barer or a physical
 * car build their own scene and look the object up themselves.
 */
#include "vehicle/evacuation.h"

#include <gtest/gtest.h>

#include <ostream>
#include <sstream>
#include <string>

#include "ads/rotator_reclam.h"
#include "platform/audio/audio_source.h"
#include "platform/physics/rigidbody.h"
#include "platform/ui/button.h"
#include "vehicle_game/game_rig.h"

namespace {

using engine::GameObject;
using game::evacuation;
using game::rotator_reclam;
using testing_support::GameRig;

// A power of two, so the step is exact in binary floating point.
constexpr float kDt = 1.0f / 64.0f;

class EvacuationTest : public ::testing::Test {
protected:
    // Splices reloadtime into the JSON between two raw string pieces, then caches the car and the
    // button. The start pose, x 300 and yaw 200, is far from the destination, so both the move and
    // the turn show up in the checks. The Button entry binds by name: its target, component and
    // operation must match the car, its component and the method to call.
    evacuation& build(float reloadtime) {
        std::ostringstream scene;
        scene << R"({"objects": [
            {"name": "car01", "tag": "car01", "position": [300, 0.6, 12], "euler": [0, 200, 0],
             "components": {
               "evacuation": {"button_evacuator": "Canvas/game/button_evac", "click": "click",
                              "reloadtime": )"
              << reloadtime << R"(},
               "AudioSource": {"play_on_awake": false}}},
            {"name": "Canvas", "components": {"Canvas": {}}, "children": [
              {"name": "game", "children": [
                {"name": "button_evac", "components": {
                  "UIRect": {}, "UIImage": {},
                  "Button": {"target": "car01", "component": "evacuation",
                             "operation": "button_evac"}}}]}]}]})";
        rig.t.build(scene.str());
        car = &rig.find("car01");
        button = rig.find("button_evac").handle();
        return *car->get_component<evacuation>();
    }

    // Reads the object's own active flag, so hiding a parent such as the Canvas would not change
    // this answer.
    bool button_shown() const { return button->active_self(); }
    const engine::AudioSource& sound() const { return *car->get_component<engine::AudioSource>(); }

    GameRig rig;
    GameObject* car = nullptr;
    engine::Handle<GameObject> button;
};

// Presses through the scene's Button binding instead of calling the method, so this also covers
// the wiring that build() sets up.
TEST_F(EvacuationTest, ControlPutsTheCarAtTheEvacuationPointFacingEast) {
    build(0.0f);
    rig.t.frames(1, kDt);
    ASSERT_TRUE(button_shown()) << "available from the first frame";
    ASSERT_EQ(engine::press_control(rig.world(), "button_evac"), "");

    const engine::Transform& t = car->transform();
    EXPECT_NEAR(t.position().x, -20.3f, 1e-3f);
    EXPECT_NEAR(t.position().y, 1.5f, 1e-3f);
    EXPECT_NEAR(t.position().z, -1327.8f, 1e-2f);
    // Yaw 90 in a left-handed, Y-up world: forward is +X, the car stands level.
    EXPECT_NEAR(t.forward().x, 1.0f, 1e-5f);
    EXPECT_NEAR(t.up().y, 1.0f, 1e-5f);
    EXPECT_TRUE(sound().is_playing());
    ASSERT_NE(sound().clip, nullptr);
    EXPECT_EQ(sound().clip->name, "click");
    EXPECT_TRUE(rotator_reclam::reclam_on_easy);
}

struct PressCase {
    const char* name;
    float reloadtime;  // when the operation is called
    bool moves;
    float reloadtime_after;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// PressCase; failures then show the case name.
void PrintTo(const PressCase& c, std::ostream* os) { *os << c.name; }

class EvacuationPressTest : public EvacuationTest,
                            public ::testing::WithParamInterface<PressCase> {};

TEST_P(EvacuationPressTest, EveryPressClicksAndAsksForAnAdButOnlyACooledControlMovesTheCar) {
    const PressCase& c = GetParam();
    evacuation& evac = build(0.0f);
    rig.t.frames(1, kDt);
    const glm::vec3 before = car->transform().position();

    // Set after the frame and with no frame before the call, so the countdown cannot alter the
    // value and the refused cases can compare positions exactly.
    evac.reloadtime = c.reloadtime;
    evac.button_evac();  // directly: a hidden control cannot be pressed
    EXPECT_TRUE(sound().is_playing());
    EXPECT_TRUE(rotator_reclam::reclam_on_easy);
    EXPECT_FLOAT_EQ(evac.reloadtime, c.reloadtime_after);
    if (c.moves) {
        EXPECT_NEAR(car->transform().position().x, -20.3f, 1e-3f);
    } else {
        EXPECT_EQ(car->transform().position(), before);
    }
}

// The limit is inclusive: 1.0 moves the car and 1.01 does not. A successful press adds 120 to what
// is left instead of replacing it, so 0.5 becomes 120.5 and -0.25 becomes 119.75. A refused press
// leaves the countdown alone.
INSTANTIATE_TEST_SUITE_P(Cooldowns, EvacuationPressTest,
                         ::testing::Values(PressCase{"ready", 0.0f, true, 120.0f},
                                           PressCase{"half_a_second_left", 0.5f, true, 120.5f},
                                           PressCase{"one_second_left", 1.0f, true, 121.0f},
                                           PressCase{"overshot_below_zero", -0.25f, true, 119.75f},
                                           PressCase{"just_cooling", 1.01f, false, 1.01f},
                                           PressCase{"cooling", 60.0f, false, 60.0f}),
                         [](const ::testing::TestParamInfo<PressCase>& info) {
                             // Becomes part of the test's name, so each must be unique and use
                             // only letters, digits and underscores.
                             return std::string(info.param.name);
                         });

// All steps are multiples of a quarter second, which floats hold exactly, so the countdown lands
// on 1.0 itself: 120.5 less 239 frames of 0.5.
TEST_F(EvacuationTest, ControlHidesUntilTheCooldownIsBackAtOneSecond) {
    evacuation& evac = build(0.0f);
    rig.t.frames(1, 0.5f);
    evac.reloadtime = 0.5f;
    ASSERT_EQ(engine::press_control(rig.world(), "button_evac"), "");
    ASSERT_FLOAT_EQ(evac.reloadtime, 120.5f);

    rig.t.frames(1, 0.5f);
    EXPECT_FALSE(button_shown());
    EXPECT_NE(engine::press_control(rig.world(), "button_evac"), "") << "a hidden control";

    rig.t.frames(237, 0.5f);  // 119 s after the press: 1.5 s left
    EXPECT_FALSE(button_shown());
    rig.t.frames(1, 0.5f);  // 119.5 s: down to 1
    EXPECT_FLOAT_EQ(evac.reloadtime, 1.0f);
    EXPECT_TRUE(button_shown());

    // It runs down to 0 or a little below, then stops changing.
    rig.t.frames(2, 0.75f);  // 0.25, then -0.5
    EXPECT_FLOAT_EQ(evac.reloadtime, -0.5f);
    // Ten more seconds would give -10.5 if the countdown still ran below zero.
    rig.t.frames(20, 0.5f);
    EXPECT_FLOAT_EQ(evac.reloadtime, -0.5f);
    EXPECT_TRUE(button_shown());
}

TEST_F(EvacuationTest, PausedGameHoldsTheCooldown) {
    evacuation& evac = build(30.0f);
    // The frames below add up to 50 s, more than the 30 s left, so a countdown that ignored the
    // time scale would run out.
    rig.world().time().time_scale = 0.0f;
    rig.t.frames(100, 0.5f);
    EXPECT_FLOAT_EQ(evac.reloadtime, 30.0f);
    EXPECT_FALSE(button_shown());
}

TEST_F(EvacuationTest, WithoutItsControlOrSoundThePressStillMovesTheCar) {
    // No fields are given, so the press also relies on the component's default reloadtime being at
    // or under one second.
    rig.t.build(R"({"objects": [{"name": "car01", "components": {"evacuation": {}}}]})");
    GameObject& bare = rig.find("car01");
    rig.t.frames(1, kDt);
    bare.get_component<evacuation>()->button_evac();
    EXPECT_NEAR(bare.transform().position().x, -20.3f, 1e-3f);
    EXPECT_TRUE(rotator_reclam::reclam_on_easy);
}

TEST_F(EvacuationTest, MovingCarIsEvacuatedWithItsVelocityKept) {
    rig.t.build(
        "{\"objects\": [" +
        testing_support::floating_car_json("car01", "car01", {40, 1, 25}, R"("evacuation": {})") +
        "]}");
    GameObject& moving = rig.find("car01");
    auto* body = moving.get_component<engine::Rigidbody>();
    rig.t.frames(1, 0.02f);
    body->set_velocity({0, 0, 3});
    rig.t.frames(5, 0.02f);

    moving.get_component<evacuation>()->button_evac();
    rig.t.frames(1, 0.02f);
    const glm::vec3 at = moving.transform().position();
    EXPECT_NEAR(at.x, -20.3f, 1e-3f);
    EXPECT_NEAR(at.y, 1.5f, 1e-3f);
    // One step at speed 3 adds 0.06, well above the tolerance, so a car stopped by the move would
    // fail here.
    EXPECT_NEAR(at.z, -1327.8f + 3.0f * 0.02f, 1e-2f) << "moved on from the point for one step";
    EXPECT_NEAR(moving.transform().forward().x, 1.0f, 1e-4f);
    // Velocity stays along world Z although the car now faces +X: the move turns the body but not
    // its motion. The length check rules out any added sideways or vertical speed.
    EXPECT_NEAR(body->velocity().z, 3.0f, 1e-4f);
    EXPECT_NEAR(glm::length(body->velocity()), 3.0f, 1e-4f);
}

}  // namespace
