/*
 * Runs pedestrians in a small world built by PedestrianRig and checks how they walk, stop, talk,
 * react to cars, get knocked down and die. A test spawns a pedestrian, advances the world by fixed
 * time steps, then reads the component's public fields together with its animator, agent and
 * motor. Timers and flags are often set by hand to start in the middle of a behaviour. Hits are
 * either passed straight to on_collision_enter, built by hit_by, or come from a car driven through
 * the physics world. Handles are kept for whatever may be destroyed on the way, since they turn
 * false when it is gone.
 */
#include "population/ai_character_control.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "platform/audio/audio_source.h"
#include "platform/nav/nav_mesh.h"
#include "population/pedestrian_rig.h"

namespace {

using engine::Animator;
using engine::Collider;
using engine::GameObject;
using engine::Handle;
using engine::NavAgent;
using engine::Rigidbody;
using game::AICharacterControl;
using testing_support::LogCapture;
using testing_support::PedestrianRig;

// A power of two, so the step is exact in binary and 64 frames add up to one second without
// rounding.
constexpr float kDt = 1.0f / 64.0f;

engine::Collision hit_by(GameObject& car, const glm::vec3& velocity) {
    auto* body = car.get_component<Rigidbody>();
    if (body) body->set_velocity(velocity);
    engine::Collision hit;
    hit.collider = car.get_component<Collider>();
    hit.rigidbody = body;
    hit.game_object = &car;
    hit.point = car.transform().position();
    return hit;
}

// Every parameter name the pedestrian's behaviour may set.
const std::set<std::string> kKnownParameters = {
    "hello_anim01", "talk_no_anim", "angry1_anim", "angry2_anim", "drink",
    "phone_look",   "podbor",       "padenie",     "talk_anim01", "talk_anim02",
    "talk_anim03",  "talk_anim04",  "talk_anim05", "talk_anim06", "talk_anim07",
    "talk_anim08",  "talk_stop",    "Crouch",      "OnGround",    "Jump"};

// Follows one pedestrian for 600 frames and compares each motor call with what the agent wanted
// just before it.
TEST(PedestrianWalkTest, TargetsComeFromTheMeshBoxComputedOnceAndTheMotorGetsHalfTheWish) {
    PedestrianRig rig;
    engine::NavMesh& nav = engine::navigation(rig.t.world());
    GameObject* object = rig.t.world().instantiate("pedestrian_0", {0, 0.25f, 0}, {1, 0, 0, 0});
    auto* ped = object->get_component<AICharacterControl>();
    // Negative infinity means the box has not been computed yet.
    EXPECT_TRUE(std::isinf(ped->boundsSize) && ped->boundsSize < 0);
    rig.t.frames(2, kDt);
    ASSERT_TRUE(ped->agent);
    // The box of the whole mesh: the square eroded by the agent's radius.
    EXPECT_NEAR(ped->minBoundsPoint.x, -29.7f, 0.35f);
    EXPECT_NEAR(ped->maxBoundsPoint.z, 29.7f, 0.35f);
    EXPECT_NEAR(ped->boundsSize, glm::distance(ped->minBoundsPoint, ped->maxBoundsPoint), 1e-4f);
    // The count after set-up is kept and compared again after the walk, to show that later targets
    // reuse the stored box.
    const long reads = nav.triangulation_count();
    EXPECT_EQ(reads, 1);

    int compared = 0;
    for (int frame = 0; frame < 600; ++frame) {
        NavAgent& agent = *ped->agent;
        // The wish, the pending flag and the move count are taken before the frame, because the
        // update inside it works from that state and the agent may change it afterwards.
        const glm::vec3 wish = agent.desired_velocity();
        const long moves = ped->character->move_count();
        const bool pending = agent.path_pending();
        const bool walking = agent.remaining_distance() > agent.stopping_distance;
        rig.t.frames(1, kDt);
        if (pending) {
            EXPECT_EQ(ped->character->move_count(), moves) << "no move while a path is planned";
            continue;
        }
        // With no path pending the motor is called exactly once a frame, even when the agent has
        // arrived.
        ASSERT_EQ(ped->character->move_count(), moves + 1);
        EXPECT_FALSE(ped->character->last_crouch());
        EXPECT_FALSE(ped->character->last_jump());
        // Arrived agents get a zero move instead of half the wish, and very small wishes are left
        // out of the comparison.
        if (walking && glm::length(wish) >= 0.1f) {
            EXPECT_EQ(ped->character->last_move(), wish * 0.5f);
            ++compared;
        }
    }
    // Guards against a loop that passes because it hardly ever compared anything: more than half
    // the frames must have counted.
    EXPECT_GT(compared, 300);
    EXPECT_EQ(nav.triangulation_count(), reads) << "the box is kept";
    // It walked, on the square.
    const glm::vec3 at = object->transform().position();
    // Height is left out, so only movement across the ground counts.
    EXPECT_GT(glm::length(glm::vec2(at.x, at.z)), 0.5f);
    EXPECT_NEAR(at.y, 0.25f, 0.1f);
}

TEST(PedestrianWalkTest, APathStillBeingPlannedHoldsTheMotorAndNoPathGivesAZeroMove) {
    PedestrianRig rig;
    AICharacterControl& ped = rig.pedestrian();
    NavAgent& agent = *ped.agent;
    rig.t.frames(30, kDt);
    // A request made by hand leaves the path pending, so the next update meets it in that state.
    ASSERT_TRUE(agent.set_destination({20, 0.25f, 20}));
    ASSERT_TRUE(agent.path_pending());
    const long moves = ped.character->move_count();
    const long requests = agent.destination_requests();
    rig.t.frames(1, kDt);
    EXPECT_EQ(ped.character->move_count(), moves);
    EXPECT_EQ(agent.destination_requests(), requests) << "update ended before MuckAbout";

    // Remaining distance equal to the stopping distance: a zero move.
    agent.stopping_distance = 1.0e6f;
    // A stopping distance of a million exceeds any path on this mesh, so the remaining distance
    // cannot be greater and the motor is handed a zero vector.
    rig.t.frames(2, kDt);
    EXPECT_EQ(ped.character->last_move(), glm::vec3(0.0f));
}

TEST(PedestrianWalkTest, TargetsOffTheMeshAreRequestedEveryFrameWithoutAMeshTheyGoNowhere) {
    // A mesh of two far-apart pads: most draws in their box miss both.
    PedestrianRig rig(false);
    // Each pad covers 16 square metres in a box roughly 300 m on a side, so a random target lands
    // on one far less than once in a thousand draws.
    rig.t.build(R"({"objects": [
        {"name": "pad_a", "position": [0, 0.125, 0], "components": {
            "MeshFilter": {"shape": "box", "size": [4, 0.25, 4]}, "NavSurface": {}}},
        {"name": "pad_b", "position": [300, 0.125, 300], "components": {
            "MeshFilter": {"shape": "box", "size": [4, 0.25, 4]}, "NavSurface": {}}}]})");
    AICharacterControl& ped = rig.pedestrian();
    rig.t.frames(2, kDt);
    const long before = ped.agent->destination_requests();
    rig.t.frames(20, kDt);
    // A target off the mesh gives no path to wait for, so the next frame asks again. Fifteen out
    // of twenty leaves room for a few frames without a request.
    EXPECT_GE(ped.agent->destination_requests() - before, 15);

    PedestrianRig bare(false);
    // Must exist before the pedestrian does, so that the message about the missing surfaces is
    // caught.
    LogCapture log;
    GameObject* lonely = bare.t.world().instantiate("pedestrian_0", {0, 0, 0}, {1, 0, 0, 0});
    bare.t.frames(60, kDt);
    auto* p = lonely->get_component<AICharacterControl>();
    // With nothing to walk on, the size ends at positive infinity, which tells it apart from the
    // negative value it holds before set-up.
    EXPECT_TRUE(std::isinf(p->boundsSize) && p->boundsSize > 0);
    EXPECT_EQ(lonely->transform().position(), glm::vec3(0.0f));
    EXPECT_TRUE(log.contains("NavMesh: no walkable surfaces"));
}

TEST(PedestrianTest, FindNearObjectKeepsTheFirstOfEqualDistancesAndNearAutoWhenNoneIsThere) {
    PedestrianRig rig;
    AICharacterControl& ped = rig.pedestrian();
    EXPECT_EQ(ped.findNearObject("Vehicle"), nullptr);
    EXPECT_FALSE(ped.near_auto);
    // Two vehicles at 10 m on opposite sides make the tie, and the one at 30 m must never win. A
    // later vehicle has to be strictly nearer to replace the one found first.
    GameObject& first = rig.vehicle({10, 1, 0}, "first");
    GameObject& second = rig.vehicle({-10, 1, 0}, "second");
    rig.vehicle({30, 1, 0}, "far");
    ped.transform().set_position({0, 1, 0});  // exactly between the two
    EXPECT_EQ(ped.findNearObject("Vehicle"), &first);
    EXPECT_EQ(ped.near_auto.get(), &first);
    first.set_tag("Untagged");
    second.set_tag("Untagged");
    // Changing the tags hides the cars from the search without destroying them, so a handle kept
    // in near_auto remains valid.
    rig.t.world().find("far")->set_tag("Untagged");
    ped.transform().set_position({0, 1, 0});
    // A failed search returns null but does not overwrite near_auto, so callers cannot read that
    // field as the result of the latest search.
    EXPECT_EQ(ped.findNearObject("Vehicle"), nullptr);
    EXPECT_EQ(ped.near_auto.get(), &first) << "kept";
}

TEST(PedestrianTest, StopsEndAtPointOneLeftAndClearThePhone) {
    PedestrianRig rig;
    AICharacterControl& ped = rig.pedestrian();
    GameObject* phone = rig.t.world().instantiate("phone", {0, 1, 0}, {1, 0, 0, 0});
    ped.this_my_phone = phone->handle();
    ped.m_Animator->set_bool("phone_look", true);
    // These fields put the pedestrian in the middle of a stop, without waiting for a random one.
    ped.human_action = true;
    ped.action_timer = 0.3f;
    ped.agent->set_is_stopped(true);
    int frames = 0;
    // The limit of 100 frames keeps the test from hanging if the timer never ends.
    while (ped.action_timer > 0.0f && frames < 100) {
        rig.t.frames(1, 0.01f);
        ++frames;
    }
    // Each frame takes 0.01 off the timer. When it gets down to 0.1 the stop ends and the timer is
    // set to zero, so the loop leaves after 20 frames and not 30.
    EXPECT_EQ(frames, 20);  // 0.3 - 20 * 0.01 <= 0.1
    EXPECT_FALSE(ped.agent->is_stopped());
    EXPECT_FALSE(ped.m_Animator->get_bool("phone_look"));
    EXPECT_FALSE(ped.this_my_phone);
    EXPECT_FALSE(ped.human_action);
    // The handle is already cleared; one more frame gives the phone object itself time to
    // disappear from the world.
    rig.t.frames(1, kDt);
    EXPECT_TRUE(phone == nullptr || rig.t.world().find("phone") == nullptr);
}

TEST(PedestrianTest, TalkTimeEndsWithATalkStopPulse) {
    // Only one frame of length dt is run, so talk_timer lands on timer - dt: 0.05 in the first row
    // and 0.19 in the second.
    struct Case {
        float timer, dt;
        bool talk_stop_after, talk_mode_after;
    };
    const Case cases[] = {
        {0.25f, 0.2f, false, false},  // past 0.2 and 0.1 in one frame: on and off at once
        {0.25f, 0.06f, true, true},   // at 0.19: the pulse is on, talk goes on
    };
    for (const Case& c : cases) {
        PedestrianRig rig;
        AICharacterControl& ped = rig.pedestrian();
        ped.talk_mode = true;
        ped.talk_timer = c.timer;
        ped.agent->set_is_stopped(true);
        rig.t.frames(1, c.dt);
        EXPECT_EQ(ped.m_Animator->get_bool("talk_stop"), c.talk_stop_after) << c.dt;
        EXPECT_EQ(ped.talk_mode, c.talk_mode_after) << c.dt;
        // Both rows expect the agent to be released: it may move from the 0.2 mark on, while
        // talk_mode lasts until 0.1.
        EXPECT_FALSE(ped.agent->is_stopped()) << c.dt;
    }
}

TEST(PedestrianTest, ATalkerWithNoTalkTimeGesturesOnceAndStandsWhileCarsPass) {
    PedestrianRig rig;
    GameObject* object =
        rig.t.world().instantiate("pedestrian_talk_0", {0, 0.25f, 0}, {1, 0, 0, 0});
    // At 2 m this car is well inside the 4 m at which a pedestrian who is not talking would stop
    // for it.
    rig.vehicle({2, 1, 0});
    rig.t.frames(1, kDt);
    auto* ped = object->get_component<AICharacterControl>();
    Animator& animator = *ped->m_Animator;
    // Counts how many of the eight talk gestures are on at this moment.
    auto talk_gestures_on = [&] {
        int on = 0;
        for (int k = 1; k <= 8; ++k) on += animator.get_bool("talk_anim0" + std::to_string(k));
        return on;
    };
    EXPECT_EQ(talk_gestures_on(), 0);
    // The gesture is a pulse: on by 0.2 s, off again 0.4 s later, with talk_mode still set.
    rig.t.run_for(0.2, kDt);
    EXPECT_EQ(talk_gestures_on(), 1);
    rig.t.run_for(0.4, kDt);
    EXPECT_EQ(talk_gestures_on(), 0);
    const glm::vec3 at = object->transform().position();
    // Long enough for many car checks and pick-ups to come due if talking did not hold them back.
    rig.t.run_for(40.0, kDt);
    EXPECT_TRUE(ped->talk_mode);
    EXPECT_TRUE(ped->agent->is_stopped());
    EXPECT_FALSE(ped->near_car) << "no vehicle checks while talking";
    EXPECT_FALSE(ped->human_action);
    EXPECT_EQ(ped->action_timer, 0.0f) << "no pick-up either";
    EXPECT_LT(glm::distance(object->transform().position(), at), 0.05f);
    // Names are checked whatever their value, so a parameter that was only ever set to false
    // counts too.
    for (const auto& [name, value] : animator.parameters) {
        EXPECT_TRUE(kKnownParameters.count(name)) << name;
    }
}

TEST(PedestrianTest, NearCarChecksUseStrictDistancesAndTheGesturesAreTheFourKnown) {
    struct Case {
        float distance;
        bool fear;
        bool stops;
    };
    // The limit is 4 m when calm and 2 m when in fear, and standing exactly on the limit does not
    // count as near.
    const Case cases[] = {
        {3.9f, false, true}, {4.0f, false, false}, {1.9f, true, true}, {2.0f, true, false}};
    for (const Case& c : cases) {
        PedestrianRig rig;
        GameObject* object = rig.t.world().instantiate("pedestrian_0", {0, 0.3f, 0}, {1, 0, 0, 0});
        auto& ped = *object->get_component<AICharacterControl>();
        ped.fear = c.fear;  // before set-up: the first check is of that kind
        rig.t.frames(1, kDt);
        // Held exactly in place, so the distances are exact.
        ped.agent->update_position = false;
        // Pedestrian and car share the height 0.3, so the distance between them is the x offset
        // alone.
        ped.transform().set_position({0, 0.3f, 0});
        rig.vehicle({c.distance, 0.3f, 0});
        bool paused = false, stopped = false;
        float timer = 0.0f;
        // The first check is due within about one second in fear and two and a half when calm; the
        // loop ends shortly after that.
        const double until = c.fear ? 1.05 : 2.6;
        while (rig.t.world().time().time < until) {
            rig.t.frames(1, kDt);
            // Comes before stopped is updated, so the timer of the first stopped frame is still
            // recorded and then left alone.
            if (ped.action_timer > 0.0f && !stopped) timer = ped.action_timer;
            // Both flags are latched, because the stop may be over again before the loop ends.
            paused = paused || ped.near_car;
            stopped = stopped || (ped.agent->is_stopped() && ped.action_timer > 0.0f);
        }
        EXPECT_EQ(stopped, c.stops) << c.distance;
        // A stop out of fear holds the agent but leaves near_car false; only the calm one sets it.
        EXPECT_EQ(paused, c.stops && !c.fear) << c.distance;
        if (c.stops && !c.fear) {
            // A calm stop is either short or long: a timer between 0.5 and 3.4 fails. The lower
            // bound of 0.1 is where a stop ends.
            EXPECT_TRUE((timer > 0.1f && timer <= 0.5f) || (timer > 3.4f && timer <= 5.0f))
                << timer;
        }
        if (c.stops && c.fear) {
            // The tolerance covers one frame of 1/64 s, about 0.016, that may already have been
            // taken off.
            EXPECT_NEAR(timer, 0.3f, 0.02f);
        }
    }

    // Many pedestrians beside cars for a while: only the known gestures appear.
    PedestrianRig rig;
    // Collects each parameter seen switched on, over the whole crowd and the whole minute.
    std::set<std::string> seen;
    std::vector<AICharacterControl*> crowd;
    for (int k = 0; k < 12; ++k) {
        // Spaced 4.5 m apart, each pedestrian has its own car about 2.7 m away, inside the calm
        // limit, while the neighbours' cars are more than 5 m off.
        const glm::vec3 at(-25.0f + 4.5f * static_cast<float>(k), 0.25f, -20.0f);
        crowd.push_back(&rig.pedestrian(at));
        // With no speed they stay beside their cars for the whole minute.
        crowd.back()->agent->set_speed(0.0f);
        rig.vehicle(at + glm::vec3(0, 1, 2.5f), "car" + std::to_string(k));
    }
    int props = 0;
    // Checks that a held prop hangs on the right hand at its fixed offset. It counts sightings
    // rather than separate objects, and an empty handle is passed over.
    auto check_prop = [&](const Handle<GameObject>& prop, const AICharacterControl& ped,
                          const glm::vec3& local) {
        if (!prop) return;
        ++props;
        EXPECT_EQ(prop->transform().parent(), &ped.my_right_hand->transform());
        EXPECT_LT(glm::distance(prop->transform().local_position(), local), 1e-5f);
    };
    for (double time = 0; time < 60.0; time += 0.05) {
        rig.t.run_for(0.05, kDt);
        for (AICharacterControl* ped : crowd) {
            for (const auto& [name, value] : ped->m_Animator->parameters) {
                if (value) seen.insert(name);
            }
            check_prop(ped->this_my_bootle, *ped, {0.2f, 0.164f, -0.033f});
            check_prop(ped->this_my_phone, *ped, {-0.013f, 0.178f, 0.052f});
            // The phone and its animation must agree at every sample, so neither may outlast the
            // other.
            EXPECT_EQ(static_cast<bool>(ped->this_my_phone),
                      ped->m_Animator->get_bool("phone_look"));
        }
    }
    EXPECT_GT(props, 0) << "someone drank or phoned within a minute";
    int held = 0;  // at most one of each per pedestrian, all in hands
    for (GameObject* o : rig.t.world().objects_in_hierarchy_order()) {
        if (o->name() == "bottle" || o->name() == "phone") {
            ++held;
            EXPECT_EQ(o->transform().parent()->game_object().name(), "Hand_R");
        }
    }
    // Twelve pedestrians with at most one bottle and one phone each make 24; more would mean that
    // old props are left behind.
    EXPECT_LE(held, 24);
    for (const std::string& name : seen) EXPECT_TRUE(kKnownParameters.count(name)) << name;
    int gestures = 0;
    for (const char* g : {"hello_anim01", "talk_no_anim", "angry1_anim", "angry2_anim"}) {
        gestures += static_cast<int>(seen.count(g));
    }
    // The draws are random, so only two of the four gestures are required.
    EXPECT_GE(gestures, 2) << "gestures are drawn over a minute of checks";
}

TEST(PedestrianHitTest, SpeedsDecideBetweenNothingAKnockDownAndDeath) {
    struct Case {
        float speed;
        bool knocked, dies;
    };
    // Both limits are strict: 2 does nothing and 2.01 knocks down, 10 is survived and 10.01 kills.
    // A deadly hit sets the knock-down state as well.
    const Case cases[] = {
        {2.0f, false, false}, {2.01f, true, false}, {10.0f, true, false}, {10.01f, true, true}};
    for (const Case& c : cases) {
        PedestrianRig rig;
        AICharacterControl& ped = rig.pedestrian();
        Handle<AICharacterControl> alive = ped.handle_as<AICharacterControl>();
        GameObject& car = rig.vehicle({5, 1, 0});
        rig.t.frames(1, kDt);
        ped.on_collision_enter(hit_by(car, {c.speed, 0, 0}));
        // The knock-down takes effect inside the call, so it is checked before the next frame,
        // while ped still refers to a live component.
        EXPECT_EQ(ped.fear, c.knocked) << c.speed;
        if (c.knocked) {
            EXPECT_EQ(ped.action_timer, 3.0f);
            EXPECT_EQ(ped.agent->speed, 5.0f);
            EXPECT_TRUE(ped.m_Animator->get_bool("padenie"));
        }
        // Death shows only after another frame, and from then on only the handle may be asked.
        rig.t.frames(1, kDt);
        EXPECT_EQ(static_cast<bool>(alive), !c.dies) << c.speed;
    }
}

TEST(PedestrianHitTest, AKnockDownLeavesAWeakWindowAndOverlappingWindowsCloseOnTheFirst) {
    struct Case {
        double second_hit_at;
        float speed;
        bool dies;
    };
    // A second hit at 1.6 is too slow to knock anyone down, so it can kill only through weakness.
    // The rows place that window: closed at 0.3 s, open at 0.5 and 2.6, closed again at 2.8. In
    // the last row the window is open but 1.5 is not fast enough.
    const Case cases[] = {{0.3, 1.6f, false},
                          {0.5, 1.6f, true},
                          {2.6, 1.6f, true},
                          {2.8, 1.6f, false},
                          {1.0, 1.5f, false}};
    for (const Case& c : cases) {
        PedestrianRig rig;
        AICharacterControl& ped = rig.pedestrian();
        Handle<AICharacterControl> alive = ped.handle_as<AICharacterControl>();
        GameObject& car = rig.vehicle({5, 1, 0});
        ped.on_collision_enter(hit_by(car, {5, 0, 0}));
        rig.t.run_for(c.second_hit_at, 0.01f);
        ped.on_collision_enter(hit_by(car, {c.speed, 0, 0}));
        // Weak and slow: dies without a new knock-down.
        if (c.dies) {
            // The first fall's pulse is over by then, so a true value here could only come from a
            // new knock-down.
            EXPECT_FALSE(ped.m_Animator->get_bool("padenie")) << c.second_hit_at;
        }
        rig.t.frames(1, 0.01f);
        EXPECT_EQ(!alive, c.dies) << c.second_hit_at << " at " << c.speed;
    }

    // Two knock-downs 0.2 s apart: the first window's end clears the weakness.
    PedestrianRig rig;
    AICharacterControl& ped = rig.pedestrian();
    GameObject& car = rig.vehicle({5, 1, 0});
    ped.on_collision_enter(hit_by(car, {5, 0, 0}));
    rig.t.run_for(0.2, 0.01f);
    // At 0.2 s the weakness has not begun, so this hit knocks down again instead of killing.
    ped.on_collision_enter(hit_by(car, {5, 0, 0}));
    rig.t.run_for(0.5, 0.01f);
    EXPECT_TRUE(ped.weakness);
    rig.t.run_for(2.05, 0.01f);  // 2.75 s after the first, 2.55 s after the second
    // Both knock-downs share one flag, so the end of the first window clears it although the
    // second would have lasted a little longer.
    EXPECT_FALSE(ped.weakness);
}

TEST(PedestrianHitTest, OpenCasesAreHarmless) {
    PedestrianRig rig;
    LogCapture log;
    AICharacterControl& ped = rig.pedestrian();
    Handle<AICharacterControl> alive = ped.handle_as<AICharacterControl>();
    // A "Vehicle" collider without a body hits at speed 0.
    GameObject& wall = rig.t.world().create_object("wall");
    wall.set_tag("Vehicle");
    wall.add_component<engine::BoxCollider>();
    rig.t.frames(1, kDt);
    // The wall has no Rigidbody, so the record carries a null body. The tag alone must not cause a
    // knock-down.
    ped.on_collision_enter(hit_by(wall, {}));
    EXPECT_FALSE(ped.fear);
    // The car it faces goes away in the middle of the stop.
    GameObject& car = rig.vehicle({2, 1, 0});
    ped.near_auto = car.handle();
    ped.near_car = true;
    ped.action_timer = 1.0f;
    // near_auto loses its target here while the stop is still counting down, and the stop must
    // nevertheless finish as usual.
    rig.t.world().destroy(car);
    rig.t.run_for(1.0, kDt);
    EXPECT_EQ(ped.action_timer, 0.0f);
    EXPECT_FALSE(ped.near_car);
    // No death sounds: a silent death.
    ped.deathSoundClips.clear();
    // The earlier car is destroyed, so another one delivers the hit; 20 is well above the deadly
    // limit of 10.
    GameObject& truck = rig.vehicle({5, 1, 0}, "truck");
    ped.on_collision_enter(hit_by(truck, {20, 0, 0}));
    rig.t.frames(1, kDt);
    EXPECT_FALSE(alive);
}

TEST(PedestrianDeathTest, ARealHardHitRagdollsTheBodyPlaysOneCryAndRemovesItLater) {
    PedestrianRig rig;
    AICharacterControl& ped = rig.pedestrian({0, 0.25f, 0});
    GameObject& body = ped.game_object();
    Handle<GameObject> object = body.handle();
    Handle<AICharacterControl> alive = ped.handle_as<AICharacterControl>();
    // A copy, because the component that owns the list is gone by the time the playing clip is
    // compared.
    const auto clips = ped.deathSoundClips;
    ASSERT_GE(clips.size(), 2u);
    GameObject& hips = *ped.playerRoot;
    // Keeps the pedestrian standing in the car's path.
    ped.agent->set_speed(0.0f);
    rig.t.frames(5, kDt);
    // Limbs follow the animation while alive: kinematic, colliders off.
    for (Rigidbody* limb : hips.get_components_in_children<Rigidbody>()) {
        EXPECT_TRUE(limb->is_kinematic) << limb->game_object().name();
    }
    for (Collider* c : hips.get_components_in_children<Collider>()) EXPECT_FALSE(c->enabled());

    // A car at 15 m/s, 6 m away.
    const glm::vec3 at = body.transform().position();
    GameObject& car = rig.vehicle(at + glm::vec3(-6, 0, 0));
    car.get_component<Rigidbody>()->set_velocity({15, 0, 0});
    // At 15 m/s the 6 m take about 0.4 s, or 26 frames, so 60 are plenty. The loop stops in the
    // frame of the death, so the checks below see the body just after the switch.
    for (int i = 0; i < 60 && alive; ++i) rig.t.frames(1, kDt);
    ASSERT_FALSE(alive) << "killed by the hit";
    EXPECT_NE(rig.t.world().find("hit_effect_destroy"), nullptr) << "sparks where it was hit";
    // The root gives way to the limbs: kinematic, so it does not fall by itself, and a trigger, so
    // it does not push them.
    EXPECT_TRUE(body.get_component<Rigidbody>()->is_kinematic);
    EXPECT_TRUE(body.get_component<Collider>()->is_trigger);
    EXPECT_FALSE(body.get_component<Animator>()->enabled());
    // The agent is removed from the object, while the animator and the motor are only disabled.
    EXPECT_EQ(body.get_component<NavAgent>(), nullptr);
    EXPECT_FALSE(body.get_component<engine::CharacterMotor>()->enabled());
    rig.t.frames(1, kDt);  // the next step frees them
    for (Rigidbody* limb : hips.get_components_in_children<Rigidbody>()) {
        EXPECT_FALSE(limb->is_kinematic) << limb->game_object().name();
        EXPECT_TRUE(limb->enabled()) << limb->game_object().name();
    }
    for (Collider* c : hips.get_components_in_children<Collider>()) EXPECT_TRUE(c->enabled());
    auto* source = body.get_component<engine::AudioSource>();
    EXPECT_TRUE(source->is_playing());
    EXPECT_TRUE(source->clip == clips[0] || source->clip == clips[1]);
    EXPECT_NE(rig.t.world().find("blood"), nullptr) << "blood under the body";
    // The car is taken away so that it cannot strike the ragdoll again and disturb the checks on
    // how it comes to rest.
    car.get_component<Rigidbody>()->set_velocity({0, 0, 0});
    rig.t.world().destroy(car);
    rig.t.run_for(2.1, kDt);
    EXPECT_EQ(rig.t.world().find("blood"), nullptr) << "for 2 s";
    EXPECT_EQ(rig.t.world().find("hit_effect_destroy"), nullptr);

    // The body tumbles and comes to rest on the ground, neither sinking nor flying.
    rig.t.run_for(3.9, kDt);
    // Now 6 s after the hit. Each limb must be near the ground, almost still and within 25 m of
    // where the pedestrian stood.
    for (Rigidbody* limb : hips.get_components_in_children<Rigidbody>()) {
        const glm::vec3 p = limb->transform().position();
        EXPECT_GT(p.y, -0.05f) << limb->game_object().name();
        EXPECT_LT(p.y, 1.0f) << limb->game_object().name();
        EXPECT_LT(glm::length(limb->velocity()), 0.5f) << limb->game_object().name();
        EXPECT_LT(glm::distance(p, at), 25.0f);
    }
    ASSERT_TRUE(object);
    // The waits add up to 2.1 + 3.9 + 4.1 = 10.1 s, just past the removal at 10 s; the assertion
    // before it shows that the body was still there at 6 s.
    rig.t.run_for(4.1, kDt);
    EXPECT_FALSE(object) << "gone 10 s after the hit";
}

}  // namespace
