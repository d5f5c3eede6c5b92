/*
 * Checks the pickup component moneta in a small running world, from the roll that picks its kind
 * to the sound left behind when it is collected. Tests build a scene from JSON, step a frame so
 * that the pickup rolls, then watch it, report a tag through enter_trigger or drive a body into
 * it. Results come from the class-wide balances in money, the preference store and object handles,
 * which turn false once the object is gone. A wanted roll needs its seed set before that first
 * frame.
 */
#include "economy/moneta.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "control/gamepad_controls.h"
#include "economy/money.h"
#include "platform/animation/animator.h"
#include "platform/audio/audio_source.h"
#include "platform/core/random.h"
#include "platform/core/world.h"
#include "platform/input/gamepad.h"
#include "platform/physics/rigidbody.h"
#include "vehicle_game/game_rig.h"

namespace {

using engine::GameObject;
using engine::Handle;
using game::moneta;
using game::money;
using testing_support::GameRig;
using testing_support::LogCapture;

// A power of two is exact in binary floating point, so frame times add up without drift: 64 frames
// make exactly 1 s. The distance and sound tests depend on this to stop just before or after a
// deadline.
constexpr float kDt = 1.0f / 64.0f;

// A world seed whose first integer draw from 1 to 98 is `roll`; a pickup that
// starts alone in a world seeded with it rolls exactly that.
std::uint64_t seed_for_roll(int roll) {
    // Tries seeds in turn on a throwaway generator, so the world's own random stream is not
    // touched. The loop has no other exit: a roll outside kRollMin to kRollMax would never match
    // and the search would not end.
    for (std::uint64_t seed = 1;; ++seed) {
        engine::Random probe(seed);
        // range() leaves out its upper bound, hence the + 1 that keeps 98 possible. The probe has
        // to draw with the same bounds as the pickup, or one seed could give them different
        // numbers.
        if (probe.range(moneta::kRollMin, moneta::kRollMax + 1) == roll) return seed;
    }
}

// Holds handles rather than pointers, so a test can still ask about a pickup after the world has
// removed it: the handle then converts to false and both accessors return null.
struct Pickup {
    Handle<GameObject> object, money_model, crystal_model;
    moneta* component() const { return object ? object->get_component<moneta>() : nullptr; }
    engine::Animator* animator() const {
        return object ? object->get_component<engine::Animator>() : nullptr;
    }
};

class PickupTest : public ::testing::Test {
protected:
    // A pickup at `at`, its two models under one animated pivot, with its
    // collection sound and an animator, as the game scene places them.
    static std::string pickup_json(const std::string& name, const glm::vec3& at,
                                   bool with_trigger = false) {
        // The model paths start with the pickup's own name and go through the pivot, so they must
        // change together with the children below. The 40 degree turn lets the sound test notice a
        // rotation that was not copied.
        std::ostringstream out;
        out << R"({"name": ")" << name << R"(", "position": [)" << at.x << ", " << at.y << ", "
            << at.z << R"(], "euler": [0, 40, 0],
              "components": {
                "moneta": {"monetamodel": ")"
            << name << R"(/pivot/money", "crystalmodel": ")" << name << R"(/pivot/crystal",
                           "ring_sound_destroy": "ring_sound_destroy"},
                "Animator": {"spin_speed": 120, "bob_height": 0.2, "bob_speed": 0.5})"
            << (with_trigger ? R"(, "BoxCollider": {"size": [1.5, 1.5, 1.5], "is_trigger": true})"
                             : "")
            << R"(},
              "children": [{"name": "pivot", "position": [0, 0.8, 0],
                            "children": [{"name": "money"}, {"name": "crystal"}]}]})";
        return out.str();
    }

    // The pickup is written last in the scene, so roots.back() finds it whatever stands before it.
    // Passing more_objects also gives the pickup a trigger collider; without one, tests call
    // enter_trigger themselves.
    Pickup place(const glm::vec3& at = {0, 0, 0}, bool with_camera = true,
                 const std::string& more_objects = "") {
        std::string scene = R"({"objects": [)";
        if (with_camera) scene += R"({"name": "Main Camera", "position": [0, 0, 0]}, )";
        if (!more_objects.empty()) scene += more_objects + ", ";
        scene += pickup_json("pickup", at, !more_objects.empty()) + "]}";
        const auto roots = rig.t.build(scene);
        GameObject* root = roots.back();
        GameObject& pivot = root->transform().children().front()->game_object();
        const auto& models = pivot.transform().children();
        return {root->handle(), models[0]->game_object().handle(),
                models[1]->game_object().handle()};
    }

    // A lone pickup that rolls `roll`.
    Pickup place_rolling(int roll, const glm::vec3& at = {0, 0, 0}, bool with_camera = true) {
        // The seed must be set before the frame in which the pickup draws, and it fixes the roll
        // only while nothing else draws first, such as an earlier pickup that has not started yet.
        rig.world().random().seed(seed_for_roll(roll));
        return place(at, with_camera);
    }

    static bool shown(const Handle<GameObject>& o) { return o && o->active_self(); }

    // An empty result means the key is absent, which must stay distinct from a stored 0.
    std::optional<float> stored(const char* key) {
        if (!rig.t.prefs().has_key(key)) return std::nullopt;
        return rig.t.prefs().get_float(key);
    }

    GameRig rig;
    LogCapture log;
};

// ---- Rolling the kind ----------------------------------------------------------

struct RollCase {
    int roll;
    bool removed, money, crystal;
};

void PrintTo(const RollCase& c, std::ostream* os) { *os << "roll " << c.roll; }

class PickupRollTest : public PickupTest, public ::testing::WithParamInterface<RollCase> {};

TEST_P(PickupRollTest, RollDecidesTheKindOnce) {
    const RollCase& c = GetParam();
    const Pickup p = place_rolling(c.roll);
    // Taken while the pickup still exists. A removed pickup leaves this pointer dangling after the
    // frame, which is why the removed branch below returns before anything reads through it.
    moneta* m = p.component();
    ASSERT_NE(m, nullptr);
    rig.t.frames(1, kDt);

    if (c.removed) {
        EXPECT_FALSE(p.object) << "an empty pickup removes itself at the end of its first frame";
        EXPECT_FALSE(p.money_model);
        return;
    }
    ASSERT_TRUE(p.object);
    EXPECT_EQ(m->random_chance, static_cast<float>(c.roll));
    EXPECT_EQ(m->money_change, c.money);
    EXPECT_EQ(m->crystal_change, c.crystal);
    EXPECT_FALSE(shown(p.money_model)) << "hidden until the first distance test";
    EXPECT_FALSE(shown(p.crystal_model));
    ASSERT_NE(p.animator(), nullptr);
    EXPECT_FALSE(p.animator()->enabled());
    EXPECT_EQ(m->cam.get(), rig.world().find("Main Camera"));
    EXPECT_EQ(m->myAnim.get(), p.animator());
}

// The rolls sit on both sides of each limit: 10 is the last empty one and 11 the first that pays
// money, 95 is the last money roll and 96 the first crystal.
INSTANTIATE_TEST_SUITE_P(
    Rolls, PickupRollTest,
    ::testing::Values(RollCase{1, true, false, false}, RollCase{10, true, false, false},
                      RollCase{11, false, true, false}, RollCase{95, false, true, false},
                      RollCase{96, false, false, true}, RollCase{98, false, false, true}),
    [](const ::testing::TestParamInfo<RollCase>& info) {
        return "roll_" + std::to_string(info.param.roll);
    });

TEST_F(PickupTest, RollsCoverOneToNinetyEightWithTheirOdds) {
    // Fifteen pickups for each of the 98 rolls on average: 1 to 10 give 10 x 15 = 150 empty ones,
    // 11 to 95 give 85 x 15 = 1275 with money, and 96 to 98 give 3 x 15 = 45 crystals.
    constexpr int kPickups = 98 * 15;
    std::vector<Handle<GameObject>> pickups;
    for (int i = 0; i < kPickups; ++i) {
        pickups.push_back(place({static_cast<float>(i), 0, 0}, i == 0).object);
    }
    std::vector<moneta*> components;
    // Gathered before the frame, while every handle is still set. The two vectors share their
    // index, so pickups[i] tells whether components[i] may be read.
    for (const auto& p : pickups) components.push_back(p->get_component<moneta>());
    rig.t.frames(1, kDt);

    std::map<int, int> by_roll;
    int empty = 0, paying_money = 0, paying_crystal = 0;
    for (std::size_t i = 0; i < pickups.size(); ++i) {
        // Read the roll before counting: a removed pickup's component is gone.
        if (!pickups[i]) {
            ++empty;
            continue;
        }
        const moneta& m = *components[i];
        ++by_roll[static_cast<int>(m.random_chance)];
        EXPECT_FALSE(m.money_change && m.crystal_change);
        if (m.money_change) ++paying_money;
        if (m.crystal_change) ++paying_crystal;
    }
    EXPECT_EQ(by_roll.begin()->first, 11) << "rolls of 10 or less leave no pickup";
    EXPECT_EQ(by_roll.rbegin()->first, 98) << "98 is a possible roll";
    EXPECT_EQ(by_roll.size(), 88u) << "every roll from 11 to 98 came up";
    EXPECT_EQ(empty + paying_money + paying_crystal, kPickups);
    // Expected 150, 1275 and 45.
    EXPECT_NEAR(empty, 150, 40);
    // The tolerances allow for the spread of a random count. For money the standard deviation is
    // sqrt(1470 x 85/98 x 13/98), about 13, so 60 is more than four of them; for crystals it is
    // about 6.6 and 20 is three.
    EXPECT_NEAR(paying_money, 1275, 60);
    EXPECT_NEAR(paying_crystal, 45, 20);
}

// ---- Shown near the camera ---------------------------------------------------------

struct DistanceCase {
    const char* name;
    int roll;
    float distance;  // [Units: m] from the camera
    // What the first distance test should find. The limit is strict: 99.9 m is near, 100 m is not.
    // Once the camera has moved, the opposite is expected.
    bool near;
};

void PrintTo(const DistanceCase& c, std::ostream* os) { *os << c.name; }

class PickupDistanceTest : public PickupTest, public ::testing::WithParamInterface<DistanceCase> {};

TEST_P(PickupDistanceTest, ModelAndAnimatorFollowTheCameraDistanceEveryCheck) {
    const DistanceCase& c = GetParam();
    // Off the axes, at exactly the distance: a 3-4-5 triangle.
    const glm::vec3 at(c.distance * 3.0f / 5.0f, 0.0f, c.distance * 4.0f / 5.0f);
    // At 100 m the pickup stands at (60, 0, 80), and 3600 + 6400 = 10000 gives a length of exactly
    // 100, so that case really sits on the limit.
    const Pickup p = place_rolling(c.roll, at);
    GameObject& camera = rig.find("Main Camera");

    rig.t.run_for(0.5, kDt);
    const bool is_money = p.component()->money_change;  // rolled in the first frame
    EXPECT_FALSE(shown(p.money_model)) << "no test before 0.6 s";
    EXPECT_FALSE(shown(p.crystal_model));

    rig.t.run_for(0.125, kDt);  // past the first test at 0.6 s
    EXPECT_EQ(shown(p.money_model), c.near && is_money);
    EXPECT_EQ(shown(p.crystal_model), c.near && !is_money);
    EXPECT_EQ(p.animator()->enabled(), c.near);

    // The camera swaps sides of the 100 m line; the next test follows it.
    camera.transform().set_position(c.near ? glm::vec3(-150, 0, 0) : at + glm::vec3(0, 0, 5));
    // The pickup's x is 0 or more, so a camera at x = -150 is at least 150 m away; for a far
    // pickup it now stands 5 m off. The clock was at 0.625 s, reaches 1.125 s here and 1.25 s
    // after the next step, which puts the second test between the two checks.
    rig.t.run_for(0.5, kDt);  // still before the test at 1.2 s
    EXPECT_EQ(p.animator()->enabled(), c.near);
    rig.t.run_for(0.125, kDt);
    EXPECT_EQ(shown(p.money_model), !c.near && is_money);
    EXPECT_EQ(shown(p.crystal_model), !c.near && !is_money);
    EXPECT_EQ(p.animator()->enabled(), !c.near);
}

INSTANTIATE_TEST_SUITE_P(Distances, PickupDistanceTest,
                         ::testing::Values(DistanceCase{"money_at_camera", 50, 0.0f, true},
                                           DistanceCase{"money_just_inside", 50, 99.9f, true},
                                           DistanceCase{"money_at_100", 50, 100.0f, false},
                                           DistanceCase{"money_far", 50, 250.0f, false},
                                           DistanceCase{"crystal_near", 97, 40.0f, true},
                                           DistanceCase{"crystal_at_100", 97, 100.0f, false}),
                         [](const ::testing::TestParamInfo<DistanceCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(PickupTest, WithoutAMainCameraThePickupStaysHiddenAndCollectable) {
    const Pickup p = place_rolling(50, {3, 0, 3}, false);
    rig.t.run_for(2.0, kDt);
    EXPECT_FALSE(shown(p.money_model));
    EXPECT_FALSE(p.animator()->enabled());

    p.component()->enter_trigger("car01");
    EXPECT_GE(money::money1, 940.0f);
    rig.t.frames(1, kDt);
    EXPECT_FALSE(p.object);
}

// ---- Collection ------------------------------------------------------------------

struct TagCase {
    const char* tag;
    bool collects;
};

void PrintTo(const TagCase& c, std::ostream* os) { *os << c.tag; }

class PickupTagTest : public PickupTest, public ::testing::WithParamInterface<TagCase> {};

TEST_P(PickupTagTest, OnlyACarCollectsAndTheBalanceIsStoredAtOnce) {
    const TagCase& c = GetParam();
    const Pickup money_pickup = place_rolling(50, {10, 0, 0});
    rig.t.frames(1, kDt);  // before the first distance test: collection does not wait for it
    // Copied before the collection, so the comparisons below do not rely on the pickup still being
    // there.
    const glm::vec3 where = money_pickup.object->transform().position();
    const glm::quat turned = money_pickup.object->transform().rotation();

    money_pickup.component()->enter_trigger(c.tag);
    if (!c.collects) {
        rig.t.frames(1, kDt);
        EXPECT_TRUE(money_pickup.object);
        EXPECT_EQ(money::money1, 900.0f);
        EXPECT_FALSE(stored("money_save"));
        EXPECT_EQ(rig.world().find("ring_sound_destroy"), nullptr);
        return;
    }
    const float paid = money::money1 - 900.0f;
    EXPECT_GE(paid, 40.0f);
    EXPECT_LE(paid, 89.0f);
    EXPECT_EQ(paid, std::floor(paid));
    EXPECT_EQ(stored("money_save"), money::money1) << "stored before the frame ends";
    EXPECT_FALSE(stored("crystal_save"));

    GameObject* sound = rig.world().find("ring_sound_destroy");
    ASSERT_NE(sound, nullptr) << "the collection sound comes from its template";
    EXPECT_EQ(sound->transform().position(), where);
    // A quaternion and its negative describe the same rotation, so the dot product of two equal
    // rotations may be 1 or -1; abs() accepts both.
    EXPECT_NEAR(std::abs(glm::dot(sound->transform().rotation(), turned)), 1.0f, 1e-6f);
    rig.t.frames(1, kDt);
    EXPECT_FALSE(money_pickup.object) << "collected pickups go at the end of the frame";
    const auto* source = sound->get_component<engine::AudioSource>();
    ASSERT_NE(source, nullptr);
    EXPECT_TRUE(source->is_playing());
    ASSERT_NE(source->clip, nullptr);
    EXPECT_EQ(source->clip->name, "pickup_money");
    // GoogleTest evaluates the streamed part only on failure, so front() is not called on an empty
    // list.
    EXPECT_TRUE(log.lines().empty()) << log.lines().front();
}

TEST_F(PickupTest, MoneyAndCrystalsChimeDifferently) {
    for (const auto& [roll, clip] :
         {std::pair{50, "pickup_money"}, std::pair{97, "pickup_crystal"}}) {
        const Pickup p = place_rolling(roll, {10, 0, 0});
        rig.t.frames(1, kDt);  // the kind is rolled before the first frame
        p.component()->enter_trigger("car01");
        GameObject* sound = rig.world().find("ring_sound_destroy");
        ASSERT_NE(sound, nullptr) << clip;
        rig.t.frames(1, kDt);
        const auto* source = sound->get_component<engine::AudioSource>();
        ASSERT_NE(source, nullptr);
        ASSERT_NE(source->clip, nullptr);
        EXPECT_EQ(source->clip->name, clip);
        // The next sound has the same name. If this one were left in the world, find() in the next
        // pass could return it and the clip comparison would fail.
        rig.world().destroy(*sound);
        rig.t.frames(1, kDt);
    }
}

// The six accepted tags are car01 to car06. car07 and car0 rule out a match on the prefix alone,
// and Car01 rules out one that ignores case.
INSTANTIATE_TEST_SUITE_P(Tags, PickupTagTest,
                         ::testing::Values(TagCase{"car01", true}, TagCase{"car02", true},
                                           TagCase{"car03", true}, TagCase{"car04", true},
                                           TagCase{"car05", true}, TagCase{"car06", true},
                                           TagCase{"car07", false}, TagCase{"car0", false},
                                           TagCase{"Car01", false}, TagCase{"Player", false},
                                           TagCase{"Untagged", false}, TagCase{"zapravka", false}),
                         [](const ::testing::TestParamInfo<TagCase>& info) {
                             return std::string(info.param.tag);
                         });

struct VibrationCase {
    const char* name;
    int roll;
    std::optional<float> haptics;  // the saved setting_haptics; absent is on
    float strength;                // 0: none asked for
};

// A coin ticks, a crystal buzzes firmer; the player's setting turns both off.
TEST_F(PickupTest, PickupsVibrateByKindUnlessHapticsAreOff) {
    for (const VibrationCase& c : {VibrationCase{"coin", 50, std::nullopt, 0.3f},
                                   VibrationCase{"crystal", 97, std::nullopt, 0.6f},
                                   VibrationCase{"coin_haptics_on", 50, 1.0f, 0.3f},
                                   VibrationCase{"coin_haptics_off", 50, 0.0f, 0.0f},
                                   VibrationCase{"crystal_haptics_off", 97, 0.0f, 0.0f}}) {
        SCOPED_TRACE(c.name);
        if (c.haptics) {
            rig.t.prefs().set_float("setting_haptics", *c.haptics);
        } else {
            rig.t.prefs().delete_all();
        }
        // The counter is class-wide and carries over from pass to pass, so it restarts at 0 to
        // make the expected count 1 or 0 in each case.
        game::GamepadControls::vibrations = 0;
        engine::Gamepad& pad = rig.world().service<engine::Gamepad>();
        const Pickup p = place_rolling(c.roll, {20, 0, 0});
        rig.t.frames(1, kDt);
        moneta& m = *p.component();
        m.enter_trigger("car01");
        m.enter_trigger("car01");  // the second report pays nothing, nor buzzes
        const std::optional<engine::Gamepad::Pulse> pulse = pad.take_pulse();
        EXPECT_EQ(game::GamepadControls::vibrations, c.strength > 0.0f ? 1 : 0);
        ASSERT_EQ(pulse.has_value(), c.strength > 0.0f);
        if (pulse) {
            EXPECT_FLOAT_EQ(pulse->strength, c.strength);
            EXPECT_FLOAT_EQ(game::GamepadControls::last_vibration, c.strength);
            EXPECT_GT(pulse->seconds, 0.0f);
        }
        rig.t.frames(1, kDt);
        if (GameObject* sound = rig.world().find("ring_sound_destroy")) rig.world().destroy(*sound);
        rig.t.frames(1, kDt);
    }
}

TEST_F(PickupTest, CrystalPickupAddsOneAndStoresItUnclamped) {
    // 99 is the wallet's cap, so 99 + 1 = 100 shows that the pickup stores the plain sum.
    for (const float before : {0.0f, 41.0f, 99.0f}) {
        SCOPED_TRACE(before);
        money::crystal1 = before;
        const Pickup p = place_rolling(97, {0, 0, 5});
        rig.t.frames(1, kDt);
        p.component()->enter_trigger("car03");
        EXPECT_EQ(money::crystal1, before + 1.0f);
        EXPECT_EQ(stored("crystal_save"), before + 1.0f) << "the wallet trims it later, not here";
        EXPECT_EQ(money::money1, 900.0f);
        EXPECT_FALSE(stored("money_save"));
        rig.t.frames(1, kDt);
        EXPECT_FALSE(p.object);
    }
}

TEST_F(PickupTest, MoneyAmountsRunFromFortyToEightyNine) {
    // About 85 of 98 pickups pay money, so 600 give roughly 520 payouts over 50 possible amounts,
    // about ten for each; a missing amount is then very unlikely.
    constexpr int kPickups = 600;
    std::vector<Handle<GameObject>> pickups;
    for (int i = 0; i < kPickups; ++i) {
        pickups.push_back(place({static_cast<float>(i), 0, 0}, false).object);
    }
    rig.t.frames(1, kDt);
    std::set<int> amounts;
    for (const auto& p : pickups) {
        // Passes over pickups that removed themselves and those that hold a crystal. The handle is
        // tested first because a removed pickup has no component to ask.
        if (!p || !p->get_component<moneta>()->money_change) continue;
        const float before = money::money1;
        p->get_component<moneta>()->enter_trigger("car01");
        amounts.insert(static_cast<int>(money::money1 - before));
    }
    ASSERT_FALSE(amounts.empty());
    EXPECT_EQ(*amounts.begin(), 40);
    EXPECT_EQ(*amounts.rbegin(), 89);
    EXPECT_EQ(amounts.size(), 50u) << "every whole amount from 40 to 89 came up";
}

TEST_F(PickupTest, SecondReportBeforeTheRemovalPaysNothing) {
    // Two of the car's colliders can enter the trigger in the same step.
    const Pickup p = place_rolling(50);
    rig.t.frames(1, kDt);
    moneta& m = *p.component();
    m.enter_trigger("car01");
    const float after_first = money::money1;
    m.enter_trigger("car01");
    EXPECT_EQ(money::money1, after_first);
    rig.t.frames(1, kDt);
    int sounds = 0;
    // Walks all objects because find() returns a single one and could not reveal a second sound.
    for (GameObject* o : rig.world().objects_in_hierarchy_order()) {
        if (o->name() == "ring_sound_destroy") ++sounds;
    }
    EXPECT_EQ(sounds, 1);
}

// ---- Collection by physics -----------------------------------------------------------

struct DriveCase {
    const char* tag;
    bool collects;
};

void PrintTo(const DriveCase& c, std::ostream* os) { *os << c.tag; }

class PickupDriveTest : public PickupTest, public ::testing::WithParamInterface<DriveCase> {};

TEST_P(PickupDriveTest, BodyDrivenThroughThePickupCollectsOnlyIfItIsACar) {
    const DriveCase& c = GetParam();
    rig.world().random().seed(seed_for_roll(50));
    const Pickup p =
        place({0, 1, 10}, true, testing_support::floating_car_json("driver", c.tag, {0, 1, 0}));
    GameObject& driver = rig.find("driver");
    rig.t.frames(1, 0.02f);
    auto* body = driver.get_component<engine::Rigidbody>();
    body->set_velocity({0, 0, 6});

    // Frame by frame: the balance must be stored in the frame that collects.
    for (int frame = 0; frame < 150 && p.object; ++frame) {
        rig.t.frames(1, 0.02f);
        if (money::money1 != 900.0f) {
            EXPECT_EQ(stored("money_save"), money::money1);
            EXPECT_FALSE(p.object) << "removed at the end of the collecting frame";
        }
    }
    if (c.collects) {
        EXPECT_FALSE(p.object);
        EXPECT_GE(money::money1, 940.0f);
        EXPECT_LE(money::money1, 989.0f);
        EXPECT_EQ(stored("money_save"), money::money1);
        EXPECT_NE(rig.world().find("ring_sound_destroy"), nullptr);
    } else {
        rig.t.run_for(1.0, 0.02f);
        EXPECT_TRUE(p.object);
        EXPECT_EQ(money::money1, 900.0f);
        EXPECT_FALSE(stored("money_save"));
        EXPECT_GT(driver.transform().position().z, 14.0f) << "passed through the trigger";
    }
    EXPECT_NEAR(body->velocity().z, 6.0f, 1e-4f) << "a trigger pushes nothing";
}

INSTANTIATE_TEST_SUITE_P(Drivers, PickupDriveTest,
                         ::testing::Values(DriveCase{"car01", true}, DriveCase{"car06", true},
                                           DriveCase{"pedestrian", false},
                                           DriveCase{"Untagged", false}),
                         [](const ::testing::TestParamInfo<DriveCase>& info) {
                             return std::string(info.param.tag);
                         });

// ---- The collection sound ----------------------------------------------------------

TEST_F(PickupTest, CollectionSoundGoesOneSecondOfGameTimeLater) {
    const Pickup p = place_rolling(50);
    rig.t.frames(1, kDt);
    p.component()->enter_trigger("car01");
    rig.t.frames(1, kDt);
    Handle<GameObject> sound = rig.find("ring_sound_destroy").handle();

    rig.world().time().time_scale = 0.0f;  // paused: the removal waits
    // 200 frames are over 3 s of unscaled time, more than the one second delay, so a removal
    // counted in real time would show up here.
    rig.t.frames(200, kDt);
    EXPECT_TRUE(sound);
    rig.world().time().time_scale = 1.0f;

    // Runs 60 frames, 0.9375 s; with the frame just after the collection that is at most 61 of the
    // 64 in a second. The last 4 frames bring the count to 64 or 65, so the result is the same
    // whether or not that earlier frame counts towards the delay.
    rig.t.run_for(1.0 - 4 * kDt, kDt);
    EXPECT_TRUE(sound);
    rig.t.run_for(4 * kDt, kDt);
    EXPECT_FALSE(sound);
    EXPECT_FALSE(log.contains("invoke")) << "the delayed call did not find Destroystart";
}

}  // namespace
