/*
 * Builds small scenes as JSON text, runs them frame by frame and checks what the car's life does:
 * healing, impacts, water, paid repair, game over and restart. The fixtures share one rig; a scene
 * is built first, then the handles into it are taken, then frames run, and only after that do a
 * test's own values go in. Life, money and upgrade levels are static members, so tests write them
 * directly and read them back after a frame. A contact log on the floating car shows when physics
 * reported a touch, which lets a test compare life in the very frame of the hit. The restart tests
 * use a car on real wheels and press the restart button of the game over screen.
 */
#include "vehicle/car_live.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <string>

#include "ads/rotator_reclam.h"
#include "control/game_control.h"
#include "economy/menugarage.h"
#include "economy/money.h"
#include "platform/core/shared_values.h"
#include "platform/core/world.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/material.h"
#include "platform/ui/button.h"
#include "platform/vehicle/vehicle_controller.h"
#include "shared/value_groups.h"
#include "vehicle_game/game_rig.h"

namespace {

using engine::GameObject;
using engine::Handle;
using game::car_live;
using game::menugarage;
using game::money;
using testing_support::ContactLog;
using testing_support::floating_car_json;
using testing_support::GameRig;
using testing_support::LogCapture;

constexpr float kStep = 0.02f;  // one physics step per frame

// The screens car_live switches, the garage object it reads and a wreck effect.
constexpr const char* kScreens = R"(
    {"name": "garage_screen", "components": {"menugarage": {"garage": false}}},
    {"name": "wreck"},
    {"name": "Canvas", "components": {"Canvas": {}}, "children": [
      {"name": "game", "children": [{"name": "life_bar", "children": [
        {"name": "life_line", "components": {"UIRect": {}, "UIImage": {}}}]}]},
      {"name": "garage"},
      {"name": "gameover", "active": false, "children": [
        {"name": "button_restart", "components": {"UIRect": {}, "UIImage": {},
          "Button": {"target": "car01", "component": "car_live",
                     "operation": "button_restart"}}}]}]})";

// Gives a bare member for a "components" object, without braces around it. `more_fields` lands in
// front of the fixed fields, so a non-empty value must end with its own comma, as `"remont":
// true,` does.
std::string car_live_json(const std::string& more_fields = "") {
    return R"("car_live": {)" + more_fields + R"(
        "life_line": "Canvas/game/life_bar/life_line", "UI_game": "Canvas/game",
        "UI_garage": "Canvas/garage", "UI_gameover": "Canvas/gameover",
        "destroy_effect": "wreck", "menugarage1": "garage_screen"})";
}

class CarLifeTest : public ::testing::Test {
protected:
    // A floating car at the origin among `objects`; one frame run, so its
    // body has joined physics and its set-up is done.
    void build_floating(const std::string& objects = "") {
        // The comma before `objects` is added only when there is something to follow it, since
        // JSON allows no trailing comma. Callers pass one or more objects separated by commas,
        // without a leading one.
        rig.t.build(std::string(R"({"objects": [)") + kScreens + ", " +
                    floating_car_json("car01", "car01", {0, 1, 0}, car_live_json()) +
                    (objects.empty() ? "" : ", " + objects) + "]}");
        // The pointers must be fresh before the next line uses `car`, and the log has to be on the
        // car before the first frame, or touches in that frame would go unrecorded.
        take_handles();
        contacts = &car->add_component<ContactLog>();
        rig.t.frames(1, kStep);
        // The garage screen opens itself on its first frame; these cases are
        // about the drive, as after the player has left it.
        garage->garage = false;
    }

    // Call this after every build: the raw pointers and handles belong to the scene just built. It
    // needs the objects named here to exist, so each scene in these tests contains them, whatever
    // else it adds.
    void take_handles() {
        car = &rig.find("car01");
        life = car->get_component<car_live>();
        body = car->get_component<engine::Rigidbody>();
        game_ui = rig.find("game").handle();
        garage_ui = rig.find("garage").handle();
        life_line = rig.find("life_line").handle();
        // The game over screen starts inactive, so it is picked out of a walk over the whole
        // hierarchy instead of by a lookup; the wreck is taken in the same pass.
        for (GameObject* o : rig.world().objects_in_hierarchy_order()) {
            if (o->name() == "gameover") gameover_ui = o->handle();
            if (o->name() == "wreck") wreck = o->handle();
        }
        garage = rig.find("garage_screen").get_component<menugarage>();
    }

    // Frames of one physics step until `done`, at most `seconds` of game time.
    bool run_until(const std::function<bool()>& done, double seconds = 3.0) {
        // The condition is looked at between whole frames, so when it turns true the car has
        // already had that frame's update as well as its physics step. Tests that compare life
        // right after a hit count on this.
        return rig.t.run_until(done, seconds, kStep);
    }

    // All four switches have to be in place for true. A false result says only that at least one
    // of them is not, so tests that care about a single object check it separately.
    bool game_over_shown() const {
        return gameover_ui->active_self() && wreck->active_self() && !game_ui->active_self() &&
               !garage_ui->active_self();
    }

    // Declared first, so it is destroyed last: the handles below go before the world they point
    // into.
    GameRig rig;
    GameObject* car = nullptr;
    car_live* life = nullptr;
    engine::Rigidbody* body = nullptr;
    ContactLog* contacts = nullptr;
    menugarage* garage = nullptr;
    Handle<GameObject> game_ui, garage_ui, gameover_ui, wreck, life_line;
};

TEST_F(CarLifeTest, SetUpGivesFullLifeNoRepairAndHidesTheWreck) {
    // Any value but 100 will do here. Life is static and can be set before a car exists, so
    // finding 100 later proves that the set-up wrote it.
    car_live::health = 12.0f;
    rig.t.build(
        std::string(R"({"objects": [)") + kScreens + ", " +
        floating_car_json("car01", "car01", {0, 1, 0}, car_live_json(R"("remont": true,)")) + "]}");
    // Taken before any frame has run, so the two assertions below see the scene as written: repair
    // on and wreck visible. Without them the checks after the frame could pass on a scene that
    // never had either.
    take_handles();
    ASSERT_TRUE(life->remont);
    ASSERT_TRUE(wreck->active_self());
    rig.t.frames(1, kStep);
    EXPECT_EQ(car_live::health, 100.0f);
    EXPECT_FALSE(life->remont);
    EXPECT_FALSE(wreck->active_self());
    EXPECT_EQ(life_line->transform().local_scale(), glm::vec3(1, 1, 1));
}

// ---- Healing and the life bar ---------------------------------------------------------

struct HealCase {
    // `dt` is the length in seconds of the single frame that is run; `life` and `after` are the
    // values on either side of it.
    const char* name;
    float life, dt, after;
};

void PrintTo(const HealCase& c, std::ostream* os) { *os << c.name; }

class CarHealTest : public CarLifeTest, public ::testing::WithParamInterface<HealCase> {};

// The bar is expected to follow life without clamping: 100.2 gives a scale of 1.002 and -0.4 gives
// -0.004. Only x changes. Game over is judged on life after the healing, so a car at exactly 0
// heals to 0.6 and plays on.
TEST_P(CarHealTest, OneFrameOfSelfHealingShowsOnTheBar) {
    const HealCase& c = GetParam();
    build_floating();
    car_live::health = c.life;
    rig.t.frames(1, c.dt);
    EXPECT_NEAR(car_live::health, c.after, 1e-4f);
    EXPECT_NEAR(life_line->transform().local_scale().x, c.after / 100.0f, 1e-6f);
    EXPECT_EQ(life_line->transform().local_scale().y, 1.0f);
    EXPECT_EQ(game_over_shown(), c.after <= 0.0f);
}

// The rate is chosen by life at the start of the frame and kept for all of it: 19.5 gains 1.2 *
// 0.5 = 0.6 and ends at 20.1, although it passes 20 on the way. Trimming to 100 also looks at the
// starting value, so 99.9 + 0.3 stays at 100.2 until the next frame. Anything below -1 is first
// raised to -1, hence -250 ends at -1 + 0.6 = -0.4.
INSTANTIATE_TEST_SUITE_P(
    Lives, CarHealTest,
    ::testing::Values(HealCase{"full", 100.0f, 0.5f, 100.0f},
                      HealCase{"over_full_is_trimmed", 150.0f, 0.5f, 100.0f},
                      HealCase{"slow_band", 50.0f, 0.5f, 50.3f},
                      HealCase{"just_below_full_overshoots", 99.9f, 0.5f, 100.2f},
                      HealCase{"exactly_twenty_gains_nothing", 20.0f, 0.5f, 20.0f},
                      HealCase{"just_above_twenty", 20.1f, 0.5f, 20.4f},
                      HealCase{"fast_band", 19.5f, 0.5f, 20.1f}, HealCase{"zero", 0.0f, 0.5f, 0.6f},
                      HealCase{"minus_one_heals", -1.0f, 0.5f, -0.4f},
                      HealCase{"far_below_is_raised_first", -250.0f, 0.5f, -0.4f}),
    [](const ::testing::TestParamInfo<HealCase>& info) { return std::string(info.param.name); });

// Each frame of 0.5 s heals 0.3. The bar shows 40.3 as 0.403 and then holds it, while life goes 70
// to 70.9 over three frames; the first frame after closing adds another 0.3 and the bar jumps to
// 0.712.
TEST_F(CarLifeTest, BarKeepsItsLastScaleWhileTheGarageIsOpen) {
    build_floating();
    car_live::health = 40.0f;
    rig.t.frames(1, 0.5f);
    ASSERT_NEAR(life_line->transform().local_scale().x, 0.403f, 1e-5f);
    garage->garage = true;
    car_live::health = 70.0f;
    rig.t.frames(3, 0.5f);
    EXPECT_NEAR(life_line->transform().local_scale().x, 0.403f, 1e-5f);
    EXPECT_NEAR(car_live::health, 70.9f, 1e-4f) << "life goes on healing in the garage";
    garage->garage = false;
    rig.t.frames(1, 0.5f);
    EXPECT_NEAR(life_line->transform().local_scale().x, 0.712f, 1e-5f);
}

// ---- Impacts -----------------------------------------------------------------------------

struct ImpactCase {
    float speed;  // [Units: m/s] of the car into a wall that does not move
    float loss;
};

void PrintTo(const ImpactCase& c, std::ostream* os) { *os << c.speed << " m/s"; }

class CarImpactTest : public CarLifeTest, public ::testing::WithParamInterface<ImpactCase> {};

// The rows add up and their limits are strict: above 8 m/s costs 3, above 15 another 15, above 35
// another 30. So 15 costs 3, 15.01 costs 18 and 35.01 costs 3 + 15 + 30 = 48.
TEST_P(CarImpactTest, HitCostsEveryRowItsSpeedIsAbove) {
    const ImpactCase& c = GetParam();
    build_floating(R"({"name": "wall", "position": [0, 1, 12],
                       "components": {"BoxCollider": {"size": [30, 10, 6]}}})");
    body->set_velocity({0, 0, c.speed});
    ASSERT_TRUE(run_until([&] { return !contacts->impact_speeds.empty(); }));
    // These two assertions guard the case itself. Some speeds lie only 0.01 above a limit, so a
    // slightly different reported speed would pick another row and the loss below would mean
    // nothing.
    ASSERT_EQ(contacts->impact_speeds.size(), 1u);
    ASSERT_FLOAT_EQ(contacts->impact_speeds[0], c.speed) << "physics reported another speed";

    // The frame's healing follows the hit: 0.6 per second above 20.
    const float healed = c.loss > 0.0f ? 0.6f * kStep : 0.0f;
    // At 20 m/s this is 100 - 18 + 0.012 = 82.012. A hit that costs nothing leaves life at 100,
    // where there is nothing to heal. Even the largest loss leaves 52, so the slow rate applies
    // throughout.
    EXPECT_NEAR(car_live::health, 100.0f - c.loss + healed, 1e-4f);
    // The car is left against the wall for ten more frames, which shows that lasting contact is
    // not reported again.
    rig.t.frames(10, kStep);
    EXPECT_EQ(contacts->impact_speeds.size(), 1u) << "one report per touch";
    EXPECT_FALSE(game_over_shown());
}

INSTANTIATE_TEST_SUITE_P(Speeds, CarImpactTest,
                         ::testing::Values(ImpactCase{5.0f, 0.0f}, ImpactCase{8.0f, 0.0f},
                                           ImpactCase{8.01f, 3.0f}, ImpactCase{15.0f, 3.0f},
                                           ImpactCase{15.01f, 18.0f}, ImpactCase{20.0f, 18.0f},
                                           ImpactCase{35.0f, 18.0f}, ImpactCase{35.01f, 48.0f},
                                           ImpactCase{40.0f, 48.0f}),
                         [](const ::testing::TestParamInfo<ImpactCase>& info) {
                             // Test names may hold only letters, digits and underscores, so the
                             // dot is replaced below: 8.01 becomes at_8_01.
                             char name[32];
                             std::snprintf(name, sizeof name, "at_%g",
                                           static_cast<double>(info.param.speed));
                             std::string out = name;
                             for (char& ch : out) {
                                 if (ch == '.') ch = '_';
                             }
                             return out;
                         });

TEST_F(CarLifeTest, HardHitsAtLowLifeEndTheGame) {
    build_floating(R"({"name": "wall", "position": [0, 1, 12],
                       "components": {"BoxCollider": {"size": [30, 10, 6]}}})");
    // At 36 m/s the hit costs 48, more than the 40 that is left plus the little healed on the way.
    // The remainder of about -8 is raised to -1 and heals to -0.976, still not above 0, so the
    // screens switch in the frame of the hit.
    car_live::health = 40.0f;
    body->set_velocity({0, 0, 36});
    ASSERT_TRUE(run_until([&] { return !contacts->impact_speeds.empty(); }));
    EXPECT_TRUE(game_over_shown());
}

// One collision with one body costs once, however many of its colliders
// touch: the bones of a ragdoll under their pedestrian, side by side across
// the car's nose, against as many separate objects.
struct BodyCase {
    const char* name;
    // True nests the two bones under the pedestrian; false makes the three parts siblings. Both
    // kinds hang under a "target" object without a Rigidbody, so sharing such a parent must not
    // join them into one body.
    bool one_tree;
    float loss;
};

void PrintTo(const BodyCase& c, std::ostream* os) { *os << c.name; }

class CarBodyImpactTest : public CarLifeTest, public ::testing::WithParamInterface<BodyCase> {};

TEST_P(CarBodyImpactTest, OneBodyCostsOneImpactAtItsSpeed) {
    const BodyCase& c = GetParam();
    // Positions are relative to the parent. The pedestrian stands at x 0, so its bones at -0.6 and
    // 0.6 end up where the separate objects `a` and `c` stand, and both cases offer the car the
    // same three boxes, 0.5 wide with gaps of 0.1. Every part has a Rigidbody of its own, bones
    // included.
    auto part = [](const std::string& name, float x, const std::string& children = "") {
        return R"({"name": ")" + name + R"(", "position": [)" + std::to_string(x) +
               R"(, 0, 0], "components": {"Rigidbody": {"mass": 20, "use_gravity": false},
                  "BoxCollider": {"size": [0.5, 1, 0.4]}}, "children": [)" +
               children + "]}";
    };
    const std::string bones = part("arm_l", -0.6f) + ", " + part("arm_r", 0.6f);
    std::string target = R"({"name": "target", "position": [0, 1, 6], "children": [)";
    target += c.one_tree ? part("pedestrian", 0.0f, bones)
                         : part("a", -0.6f) + ", " + part("b", 0.0f) + ", " + part("c", 0.6f);
    build_floating(target + "]}");
    body->set_velocity({0, 0, 20});
    // Waits for all three touches, which need not fall in one frame; the extra half second then
    // shows that no fourth one follows.
    ASSERT_TRUE(run_until([&] { return contacts->impact_speeds.size() >= 3; }));
    rig.t.run_for(0.5, kStep);
    ASSERT_EQ(contacts->impact_speeds.size(), 3u) << "each collider reports its own touch";
    for (float v : contacts->impact_speeds) EXPECT_GT(v, 15.0f);
    // Every touch is above 15 m/s and so worth 18: charged once for the tree, 3 * 18 = 54 for
    // separate objects. The tolerance of 0.36 covers healing at 0.6 per second for 0.6 s and is
    // far smaller than the cheapest row, 3.
    EXPECT_NEAR(car_live::health, 100.0f - c.loss, 0.6f * 0.6f) << "healing aside";
}

INSTANTIATE_TEST_SUITE_P(Bodies, CarBodyImpactTest,
                         ::testing::Values(BodyCase{"a_pedestrian_and_its_bones", true, 18.0f},
                                           BodyCase{"three_separate_objects", false, 54.0f}),
                         [](const ::testing::TestParamInfo<BodyCase>& info) {
                             return std::string(info.param.name);
                         });

// Touching the same wall again is a new impact only once the car has been
// clear of it for a moment; a touch meanwhile belongs to the first.
struct RetouchCase {
    const char* name;
    // Used only between the first and the second touch; nothing is waited for after the second.
    float apart;  // [Units: s] clear of the wall between the touches
    float loss;
};

void PrintTo(const RetouchCase& c, std::ostream* os) { *os << c.name; }

class CarRetouchTest : public CarLifeTest, public ::testing::WithParamInterface<RetouchCase> {};

TEST_P(CarRetouchTest, SameBodyCostsAgainOnlyAfterAGap) {
    const RetouchCase& c = GetParam();
    build_floating(R"({"name": "wall", "position": [0, 1, 12],
                       "components": {"BoxCollider": {"size": [30, 10, 6]}}})");
    // At 10 m/s each charged hit costs 3, so a total of 3 means the second touch was taken as part
    // of the first and 6 means it was charged anew.
    for (int hit = 0; hit < 2; ++hit) {
        car->transform().set_position({0, 1, 6.0f});
        body->set_velocity({0, 0, 10});
        // The log keeps growing over both rounds, so each round waits for an entry beyond those it
        // started with. The log records the second touch in both cases; only the charge differs.
        const std::size_t before = contacts->impact_speeds.size();
        ASSERT_TRUE(run_until([&] { return contacts->impact_speeds.size() > before; }));
        // Back off the wall and wait apart.
        car->transform().set_position({0, 1, 0});
        body->set_velocity({0, 0, 0});
        if (hit == 0) rig.t.run_for(c.apart, kStep);
    }
    // The tolerance grows with the waiting time, since life heals at 0.6 per second meanwhile:
    // 0.36 for the short gap and 0.66 for the long one. Both stay well under 3, so healing cannot
    // hide a missing or an extra charge.
    EXPECT_NEAR(car_live::health, 100.0f - c.loss, 0.6f * (c.apart + 0.5f));
}

INSTANTIATE_TEST_SUITE_P(
    Gaps, CarRetouchTest,
    ::testing::Values(RetouchCase{"a_bounce_is_the_same_impact", 0.1f, 3.0f},
                      RetouchCase{"apart_for_a_while_is_a_new_one", 0.6f, 6.0f}),
    [](const ::testing::TestParamInfo<RetouchCase>& info) { return std::string(info.param.name); });

// ---- Water ------------------------------------------------------------------------------

struct WaterCase {
    const char* name;
    float life;
    bool game_over;
};

void PrintTo(const WaterCase& c, std::ostream* os) { *os << c.name; }

class CarWaterTest : public CarLifeTest, public ::testing::WithParamInterface<WaterCase> {};

TEST_P(CarWaterTest, WaterTakesAHundred) {
    const WaterCase& c = GetParam();
    build_floating(R"({"name": "pond", "tag": "water", "position": [0, 1, 8],
                       "components": {"BoxCollider": {"size": [10, 4, 4], "is_trigger": true}}})");
    car_live::health = c.life;
    body->set_velocity({0, 0, 5});
    float before = car_live::health;  // after the last frame outside the water
    // The check for an entry comes before `before` is updated, so the frame that enters the water
    // never overwrites it and it keeps the value from the last dry frame.
    ASSERT_TRUE(run_until([&] {
        if (!contacts->entered.empty()) return true;
        before = car_live::health;
        return false;
    }));
    ASSERT_EQ(contacts->entered, std::vector<std::string>{"water"});
    // The hit comes in the physics step, the healing in the same frame's update.
    const float life_in_water = before - 100.0f;
    // The raise to -1 comes before the healing. Starting near 30, the car drops to about -70, is
    // raised to -1 and ends at -1 + 0.024 = -0.976.
    const float expected =
        life_in_water < -1.0f ? -1.0f + 1.2f * kStep : life_in_water + 1.2f * kStep;
    EXPECT_NEAR(car_live::health, expected, 1e-4f);
    EXPECT_EQ(game_over_shown(), c.game_over);
    EXPECT_GT(body->velocity().z, 4.9f) << "water is a trigger: it does not stop the car";
}

INSTANTIATE_TEST_SUITE_P(
    Lives, CarWaterTest,
    ::testing::Values(WaterCase{"full_life_survives_on_a_sliver", 100.0f, false},
                      WaterCase{"a_little_less_ends_it", 99.0f, true},
                      WaterCase{"low_life_is_raised_to_minus_one", 30.0f, true}),
    [](const ::testing::TestParamInfo<WaterCase>& info) { return std::string(info.param.name); });

// ---- The fuel station -------------------------------------------------------------------

class FuelStationTest : public CarLifeTest {
protected:
    // The station's trigger spans z -10..10; a coin's trigger stands in it at z 5.
    void SetUp() override {
        // The floating car is built at the origin, which lies inside the station, so contacts may
        // be logged before the test begins. Moving it out, letting two frames pass and clearing
        // both lists gives every test a car that touches nothing and an empty log.
        CarLifeTest::SetUp();
        build_floating(R"({"name": "Wallet", "components": {"money": {}}},
            {"name": "station", "tag": "zapravka", "position": [0, 1, 0],
             "components": {"BoxCollider": {"size": [12, 6, 20], "is_trigger": true}}},
            {"name": "coin", "position": [0, 1, 5],
             "components": {"BoxCollider": {"size": [2, 2, 1], "is_trigger": true}}})");
        car->transform().set_position({0, 1, -30});  // start outside everything
        rig.t.frames(2, kStep);
        contacts->entered.clear();
        contacts->exited.clear();
    }

    // Places the car directly instead of driving it; the one frame lets physics report the enters
    // and exits. The tests use three places: -5 is in the station only, 5 is in the station and
    // the coin, -30 is outside both.
    void move_to(float z) {
        car->transform().set_position({0, 1, z});
        rig.t.frames(1, kStep);
    }

    // Returns life after `frames` steps from `start`. Fifty frames make one second, so the result
    // less `start` reads as a rate per second.
    float life_after(int frames, float start) {
        car_live::health = start;
        rig.t.frames(frames, kStep);
        return car_live::health;
    }
};

// One second gives 9 of repair plus 0.6 of self-healing, 50 to 59.6, and takes 30 from 900.
TEST_F(FuelStationTest, RepairsNinePerSecondForThirtyMoneyPerSecond) {
    move_to(-5);
    ASSERT_EQ(contacts->entered, std::vector<std::string>{"zapravka"});
    EXPECT_TRUE(life->remont);

    money::money1 = 900.0f;
    const float life = life_after(50, 50.0f);  // one second
    EXPECT_NEAR(life, 50.0f + 9.6f, 1e-3f) << "repair and the slow self-healing";
    EXPECT_NEAR(money::money1, 870.0f, 0.01f);

    // Full life: the repair stops charging.
    car_live::health = 99.95f;
    money::money1 = 500.0f;
    rig.t.frames(1, kStep);
    // Repair adds 9 * 0.02 = 0.18 and self-healing 0.012 to 99.95. The trim comes only with the
    // next frame, as in the healing cases.
    EXPECT_NEAR(car_live::health, 100.142f, 1e-4f) << "one frame drawn over full";
    rig.t.frames(1, kStep);
    EXPECT_EQ(car_live::health, 100.0f);
    // The charge is measured instead of assumed; what matters is that the twenty frames that
    // follow at full life add nothing to it.
    const float charged = 500.0f - money::money1;
    rig.t.frames(20, kStep);
    EXPECT_NEAR(500.0f - money::money1, charged, 1e-4f);
}

// Repair is switched on by entering the station, not by being inside it. Entering any other
// trigger switches it off, and since the car never left the station no new entry comes to switch
// it back on.
TEST_F(FuelStationTest, AnotherTriggerStopsTheRepairUntilTheStationIsEnteredAgain) {
    move_to(-5);
    ASSERT_TRUE(life->remont);

    move_to(5);  // into the coin, still inside the station
    ASSERT_EQ(contacts->entered.back(), "Untagged");
    EXPECT_FALSE(life->remont);
    EXPECT_NEAR(life_after(50, 50.0f), 50.6f, 1e-3f) << "only the self-healing";

    move_to(-5);  // out of the coin: leaving it does not resume the repair
    ASSERT_EQ(contacts->exited.back(), "Untagged");
    EXPECT_FALSE(life->remont);

    move_to(-30);  // out of the station, and in again
    ASSERT_EQ(contacts->exited.back(), "zapravka");
    EXPECT_FALSE(life->remont);
    move_to(-5);
    EXPECT_TRUE(life->remont);
    move_to(-30);
    EXPECT_FALSE(life->remont);
}

// Repair does not ask for a balance: life still goes 30 to 39.6. Each frame charges 30 * 0.02 =
// 0.6, so the balance may dip that far below 0 before the wallet corrects it. Setting life to 100
// ends the charging, after which the balance has to settle at exactly 0.
TEST_F(FuelStationTest, RepairWithNoMoneyStillHealsAndTheWalletKeepsTheBalanceAtZero) {
    move_to(-5);
    money::money1 = 0.0f;
    EXPECT_NEAR(life_after(50, 30.0f), 39.6f, 1e-3f);
    EXPECT_GE(money::money1, -30.0f * kStep) << "at most one frame's charge below 0";
    rig.t.frames(1, kStep);
    EXPECT_LE(money::money1, 0.0f);
    car_live::health = 100.0f;
    rig.t.frames(2, kStep);
    EXPECT_EQ(money::money1, 0.0f);
}

// ---- Game over and restart, on a real car -------------------------------------------------

// Wheel models of one set, named after the set.
std::string wheel_set_json(const std::string& set, bool active) {
    // Each model's name carries its set, as in wheels0_fl, so a search by bare name over the whole
    // scene finds one particular wheel.
    std::string out = R"({"name": ")" + set + R"(", "active": )" + (active ? "true" : "false") +
                      R"(, "children": [)";
    const char* corners[] = {"fl", "fr", "rl", "rr"};
    // Same order as `corners`: left is negative x and front is positive z. The two arrays are read
    // with one index and must stay in step.
    const char* positions[] = {"[-0.85, 0.35, 1.3]", "[0.85, 0.35, 1.3]", "[-0.85, 0.35, -1.3]",
                               "[0.85, 0.35, -1.3]"};
    for (int i = 0; i < 4; ++i) {
        out += std::string(i ? ", " : "") + R"({"name": ")" + set + "_" + corners[i] +
               R"(", "position": )" + positions[i] + "}";
    }
    return out + "]}";
}

// An empty prefix fills the slots in use; set0_, set1_ and set2_ fill the stored sets. The result
// has no comma at either end, so the caller puts them between calls.
std::string wheel_slots_json(const std::string& prefix, const std::string& set) {
    return "\"" + prefix + "front_left\": \"car01/" + set + "/" + set + "_fl\", \"" + prefix +
           "front_right\": \"car01/" + set + "/" + set + "_fr\", \"" + prefix +
           "rear_left\": \"car01/" + set + "/" + set + "_rl\", \"" + prefix +
           "rear_right\": \"car01/" + set + "/" + set + "_rr\"";
}

class CarRestartTest : public CarLifeTest {
protected:
    // The player's car on the ground by its spawn point, fitted with its level 2
    // wheels, 900/300 km/h tuning for level 0 in the garage.
    void SetUp() override {
        CarLifeTest::SetUp();
        // Torque 3000 and top speed 180 match none of the garage's values below, so reading 900
        // and 80 after a restart can only come from its level 0 entries. The slots in use point at
        // wheels2 for the same reason.
        const std::string car_json = R"({"name": "car01", "tag": "car01",
            "position": [-50, 0.6, -1230], "euler": [0, 180, 0],
            "components": {
              "Rigidbody": {"mass": 1200, "center_of_mass": [0, 0.3, 0]},
              "BoxCollider": {"center": [0, 0.8, 0], "size": [1.8, 0.8, 4.2]},
              "VehicleController": {"engine_torque": 3000, "max_speed": 180,
                "use_on_screen_controls": true, "on_screen_controls": "Canvas/game/controls",
                )" + wheel_slots_json("", "wheels2") +
                                     ", " + wheel_slots_json("set0_", "wheels0") + ", " +
                                     wheel_slots_json("set1_", "wheels1") + ", " +
                                     wheel_slots_json("set2_", "wheels2") + R"(},
              )" + car_live_json() + R"(},
            "children": [)" + wheel_set_json("wheels0", false) +
                                     ", " + wheel_set_json("wheels1", false) + ", " +
                                     wheel_set_json("wheels2", true) + "]}";
        // The ground covers x -120 to 0 and z -1300 to -1180 with its top at y 0, so both the
        // starting place and the spawn point the restart uses lie on it.
        const std::string scene = std::string(R"({"objects": [
            {"name": "ground", "position": [-60, -0.5, -1240],
             "components": {"BoxCollider": {"size": [120, 1, 120]}}},
            {"name": "garage_screen", "components": {"menugarage": {"garage": false,
              "EngineTorqueLvl_0": 900, "EngineTorqueLvl_3": 2400,
              "MaxSpeedLvl_0": 80, "MaxSpeedLvl_3": 200,
              "wheels0": "car01/wheels0", "wheels1": "car01/wheels1", "wheels2": "car01/wheels2",
              "wheels0garage": "showroom/wheels0garage", "wheels1garage": "showroom/wheels1garage",
              "wheels2garage": "showroom/wheels2garage", "car01mat": "car_paint_red"}}},
            {"name": "showroom", "children": [
              {"name": "wheels0garage", "active": false}, {"name": "wheels1garage", "active": false},
              {"name": "wheels2garage"}]},
            {"name": "wreck"},
            {"name": "Canvas", "components": {"Canvas": {}}, "children": [
              {"name": "game", "children": [
                {"name": "controls"},
                {"name": "life_bar", "children": [
                  {"name": "life_line", "components": {"UIRect": {}, "UIImage": {}}}]}]},
              {"name": "garage"},
              {"name": "gameover", "active": false, "children": [
                {"name": "button_restart", "components": {"UIRect": {}, "UIImage": {},
                  "Button": {"target": "car01", "component": "car_live",
                             "operation": "button_restart"}}}]}]}, )") +
                                  car_json + "]}";
        rig.t.build(scene);
        take_handles();
        vehicle = car->get_component<engine::VehicleController>();
        ASSERT_NE(vehicle, nullptr);
        rig.t.run_for(1.0, kStep);  // settles on its springs
    }

    // Walks the whole hierarchy, so it also returns inactive objects such as an unused wheel set.
    // The name must match in full, which keeps wheels0 apart from wheels0garage. An unknown name
    // throws, so the reference returned is always valid.
    GameObject& object(const std::string& name) {
        for (GameObject* o : rig.world().objects_in_hierarchy_order()) {
            if (o->name() == name) return *o;
        }
        throw std::runtime_error("no object " + name);
    }

    engine::VehicleController* vehicle = nullptr;
};

TEST_F(CarRestartTest, LifeAtZeroTakesTheCarAwayAndShowsTheGameOverScreenEveryFrame) {
    ASSERT_FALSE(game_over_shown());
    ASSERT_TRUE(vehicle->control);
    ASSERT_TRUE(rig.find("controls").active_self());

    // The first frame ends at -0.476 and the second at -0.452, both still game over. Two frames
    // are run because hiding the touch controls is the controller's answer to a flag that car_live
    // clears.
    car_live::health = -0.5f;  // heals to -0.5 + 1.2 * dt, still not above 0
    rig.t.frames(2, kStep);
    EXPECT_TRUE(game_over_shown());
    EXPECT_FALSE(vehicle->control);
    EXPECT_FALSE(vehicle->use_on_screen_controls);
    EXPECT_FALSE(object("controls").active_self()) << "the controller hides its touch controls";

    // Something switching the game back on is undone while life is at or below 0.
    game_ui->set_active(true);
    vehicle->control = true;
    rig.t.frames(1, kStep);
    EXPECT_FALSE(game_ui->active_self());
    EXPECT_FALSE(vehicle->control);

    // Healing past 0 does not give the car back.
    rig.t.run_for(2.0, kStep);
    // Healing at 1.2 per second has brought life to about 1.97 by now. Only the restart undoes a
    // game over, so the screens must not have changed.
    EXPECT_GT(car_live::health, 0.0f);
    EXPECT_TRUE(game_over_shown());
    EXPECT_FALSE(vehicle->control);
}

TEST_F(CarRestartTest, TheWreckBrakesToAStopAndTheRestartGivesTheCarItsBrakeBack) {
    // Read before the wreck, as the brake in force during a game over may be a different one; the
    // restart has to bring back this value.
    const float own_brake = vehicle->unattended_brake;
    const glm::vec3 forward = car->transform().rotation() * glm::vec3(0, 0, 1);
    body->set_velocity(forward * 14.0f);  // 50 km/h
    rig.t.frames(1, kStep);
    const glm::vec3 from = car->transform().position();
    // Life passes 0 again after less than a second, so most of the three seconds also show that
    // the wreck goes on braking once it has healed.
    car_live::health = -1.0f;
    rig.t.run_for(3.0, kStep);
    ASSERT_TRUE(game_over_shown());
    EXPECT_LT(glm::length(body->velocity()), 0.3f) << "stopped, not rolling on";
    // Stopping from 14 m/s within 16 m takes a mean braking of about 14 * 14 / (2 * 16) = 6.1
    // m/s², so merely rolling to a halt would fail here.
    EXPECT_LT(glm::distance(car->transform().position(), from), 16.0f);

    ASSERT_EQ(engine::press_control(rig.world(), "button_restart"), "");
    EXPECT_EQ(vehicle->unattended_brake, own_brake);
}

TEST_F(CarRestartTest, RestartStartsTheGameOverFromScratch) {
    engine::PrefStore& prefs = rig.t.prefs();
    // The last four come close to the kept keys: settings_volume, hint and hints_x lack the exact
    // beginnings hint_ and setting_, while xsetting_volume_master contains one but does not start
    // with it. They must go, so a looser match would fail.
    for (const char* key : {"money_save", "crystal_save", "EngineLVL", "TransLVL", "WheelLVL",
                            "killed_zombies", "save_rate", "record_distance",
                            // Near the kept prefixes, yet not theirs.
                            "settings_volume", "xsetting_volume_master", "hint", "hints_x"}) {
        prefs.set_float(key, 3.0f);
    }
    // The player's choices and the hints already shown.
    const std::map<std::string, float, std::less<>> kept = {
        {"hint_seen_tow", 1.0f}, {"setting_control_scheme", 3.0f}, {"setting_volume_master", 0.4f}};
    for (const auto& [key, value] : kept) prefs.set_float(key, value);
    menugarage::EngineLvl = 3.0f;
    menugarage::TransLvl = 2.0f;
    menugarage::WheelLvl = 2.0f;
    menugarage::killed_zombies = 14.0f;
    money::money1 = 4321.0f;
    money::crystal1 = 17.0f;
    // Paints through the garage's reference; the check after the restart reads the colour from the
    // material car_paint_red in the world's assets, so the restart has to reset the material
    // itself.
    garage->car01mat->color = {0.9f, 0.1f, 0.1f, 1.0f};
    car_live::health = -1.0f;
    rig.t.frames(1, kStep);
    ASSERT_TRUE(game_over_shown());
    const bool remont_before = life->remont;
    // Set after the last frame before the press, and no frame runs between the press and the
    // checks for zero, so only the restart itself can have stopped the car.
    body->set_velocity({3, 0, 11});  // the wreck still rolling
    body->set_angular_velocity({0, 0.5f, 0});
    // What the restart must leave: the player's relay, the garage's prompt, a pending ad.
    game::GameControl::accelFwd = 0.5f;
    game::GameControl::driving = true;
    menugarage::nocoins = true;
    game::rotator_reclam::reclam_on_hard = true;

    ASSERT_EQ(engine::press_control(rig.world(), "button_restart"), "");
    EXPECT_EQ(game::GameControl::accelFwd, 0.5f);
    EXPECT_TRUE(game::GameControl::driving);
    EXPECT_TRUE(menugarage::nocoins);
    EXPECT_TRUE(game::rotator_reclam::reclam_on_hard);
    // Keep this below the four checks above: run earlier, a reset could clear the very values they
    // look for.
    engine::SharedValues::reset_group(game::value_group::kSession);
    EXPECT_EQ(body->velocity(), glm::vec3(0.0f)) << "at rest on the spawn point";
    EXPECT_EQ(body->angular_velocity(), glm::vec3(0.0f));

    EXPECT_EQ(prefs.values(), kept) << "every key of the game's progress is gone";
    // From here on the store is asked for anew, because `prefs` still names the one from before
    // the reopening.
    rig.t.reopen_prefs();
    EXPECT_EQ(rig.t.prefs().values(), kept) << "and gone from disk";
    EXPECT_EQ(vehicle->engine_torque, 900.0f);
    EXPECT_EQ(vehicle->max_speed, 80.0f);
    EXPECT_EQ(vehicle->front_left.get(), &object("wheels0_fl"));
    EXPECT_EQ(vehicle->front_right.get(), &object("wheels0_fr"));
    EXPECT_EQ(vehicle->rear_left.get(), &object("wheels0_rl"));
    EXPECT_EQ(vehicle->rear_right.get(), &object("wheels0_rr"));
    EXPECT_EQ(menugarage::EngineLvl, 0.0f);
    EXPECT_EQ(menugarage::TransLvl, 0.0f);
    EXPECT_EQ(menugarage::WheelLvl, 0.0f);
    EXPECT_EQ(menugarage::killed_zombies, 0.0f);
    EXPECT_TRUE(object("wheels0").active_self());
    EXPECT_FALSE(object("wheels1").active_self());
    EXPECT_FALSE(object("wheels2").active_self());
    EXPECT_TRUE(object("wheels0garage").active_self());
    EXPECT_FALSE(object("wheels1garage").active_self());
    EXPECT_FALSE(object("wheels2garage").active_self());
    EXPECT_EQ(rig.world().assets().get<engine::Material>("car_paint_red")->color,
              glm::vec4(0.2f, 0.2f, 0.2f, 1.0f));
    EXPECT_EQ(car_live::health, 100.0f);
    EXPECT_EQ(money::money1, 1000.0f);
    EXPECT_EQ(money::crystal1, 0.0f);
    EXPECT_TRUE(vehicle->control);
    EXPECT_TRUE(vehicle->use_on_screen_controls);
    EXPECT_TRUE(game_ui->active_self());
    EXPECT_FALSE(gameover_ui->active_self());
    EXPECT_FALSE(wreck->active_self());
    // The game over switched this screen off. The restart brings back the game screen only, so the
    // player returns to the road and not to the garage.
    EXPECT_FALSE(garage_ui->active_self()) << "the garage screen is left as it was";
    EXPECT_EQ(life->remont, remont_before);

    // Physics takes the car to its spawn pose; it settles there and obeys again.
    rig.t.run_for(1.5, kStep);
    // The pose is checked only after 1.5 s of frames, unlike the speeds above, because the body
    // has to take up its new place and come down on its wheels first.
    const glm::vec3 at = car->transform().position();
    EXPECT_NEAR(at.x, -68.3f, 0.1f);
    EXPECT_NEAR(at.z, -1244.6f, 0.1f);
    EXPECT_LT(at.y, 1.7f) << "dropped onto its wheels from the spawn height";
    EXPECT_NEAR(car->transform().euler().y, 35.8f, 1.0f);
    const glm::vec3 v = body->velocity();
    // Only the horizontal speed counts, so a little movement left in the springs does not fail the
    // test.
    EXPECT_LT(glm::length(glm::vec2(v.x, v.z)), 0.1f) << "and stays there without input";
    EXPECT_TRUE(rig.find("controls").active_self());
    EXPECT_FALSE(game_over_shown());
    EXPECT_EQ(rig.t.prefs().values(), kept) << "the wallet saves the new balances later";
}

}  // namespace
