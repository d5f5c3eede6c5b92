/*
 * Tests a roadside pole that breaks loose when a car hits it, plays a crash sound and disappears
 * after a delay. The fixture builds ground, pole and car, lets one frame pass and then sets the
 * car moving; tests step the world until the contact log on the car shows a hit. From then on they
 * check the pole's added body, its sound object and the time of its removal. The pole is held by
 * handle because it can vanish during a test, so it must be checked before it is used.
 */
#include "vehicle/stolb_rb_destroy.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/audio/audio_source.h"
#include "platform/physics/collision.h"
#include "platform/physics/rigidbody.h"
#include "vehicle_game/game_rig.h"

namespace {

using engine::GameObject;
using engine::Handle;
using game::stolb_RB_Destroy;
using testing_support::ContactLog;
using testing_support::floating_car_json;
using testing_support::GameRig;
using testing_support::LogCapture;

// At 10 m/s the car moves 0.2 m a step, far less than its 4.2 m length, so it cannot jump past the
// pole between two steps.
constexpr float kStep = 0.02f;

class PoleTest : public ::testing::Test {
protected:
    // A car floating towards a pole 8 m ahead at 10 m/s; the pole stands on
    // the ground so it has somewhere to fall.
    void build(const std::string& pole_fields, const std::string& more_components = "") {
        // The ground's top is at y = 0 and the pole's foot at 2.05 - 2 = 0.05, so they start
        // apart. The car spans 0.6 to 1.8 in height and 0.9 to each side, so it meets the pole at
        // x = 0.4, off centre. Its nose starts at z = 2.1, which puts the hit a little under 0.6 s
        // away.
        rig.t.build(R"({"objects": [
            {"name": "ground", "position": [0, -0.5, 0],
             "components": {"BoxCollider": {"size": [100, 1, 100]}}},
            {"name": "pole", "position": [0.4, 2.05, 8], "euler": [0, 30, 0],
             "components": {"BoxCollider": {"size": [0.3, 4, 0.3]},
                            "stolb_RB_Destroy": )" +
                    pole_fields + (more_components.empty() ? "" : ", " + more_components) +
                    R"(}}, )" + floating_car_json("car01", "car01", {0, 1.2f, 0}) + "]}");
        pole = rig.find("pole").handle();
        car = &rig.find("car01");
        // Added before the car gets its speed, so the first contact is sure to be logged.
        contacts = &car->add_component<ContactLog>();
        rig.t.frames(1, kStep);
        car->get_component<engine::Rigidbody>()->set_velocity({0, 0, 10});
    }

    bool run_until(const std::function<bool()>& done, double seconds = 3.0) {
        return rig.t.run_until(done, seconds, kStep);
    }

    bool hit() const { return !contacts->impact_speeds.empty(); }

    int sound_objects() {
        int count = 0;
        for (GameObject* o : rig.world().objects_in_hierarchy_order()) {
            if (o->name() == "DestroySound1") ++count;
        }
        return count;
    }

    GameRig rig;
    LogCapture log;
    Handle<GameObject> pole;
    GameObject* car = nullptr;
    ContactLog* contacts = nullptr;
};

TEST_F(PoleTest, FirstHitBreaksThePoleLooseWithALoopingCrashAndRemovesItLater) {
    build(R"({"destroytime": 1.5, "DestroySound": "crash"})");
    // A copy of the position, since the pole will have moved by the time it is compared.
    const glm::vec3 standing = pole->transform().position();
    ASSERT_TRUE(run_until([&] { return hit(); }));
    const double hit_at = rig.world().time().time;

    auto* breaker = pole->get_component<stolb_RB_Destroy>();
    ASSERT_NE(pole->get_component<engine::Rigidbody>(), nullptr);
    ASSERT_TRUE(breaker->DestroyAudio);
    GameObject& sound = *breaker->DestroyAudio;
    EXPECT_EQ(sound.name(), "DestroySound1");
    EXPECT_EQ(sound.transform().parent(), &pole->transform());
    EXPECT_LT(glm::length(sound.transform().position() - pole->transform().position()), 1e-4f);
    const auto* source = sound.get_component<engine::AudioSource>();
    ASSERT_NE(source, nullptr);
    EXPECT_TRUE(source->is_playing());
    EXPECT_TRUE(source->loop);
    EXPECT_EQ(source->min_distance, 5.0f);
    ASSERT_NE(source->clip, nullptr);
    EXPECT_EQ(source->clip->name, "crash");

    // Loose now: knocked over and carried off by the car.
    rig.t.run_for(1.0, kStep);
    ASSERT_TRUE(pole);
    EXPECT_GT(glm::length(pole->transform().position() - standing), 0.5f);
    EXPECT_LT(pole->transform().up().y, 0.95f) << "the pole should lean or lie";
    EXPECT_TRUE(source->is_playing()) << "the crash loops while the pole lies there";

    // Stops two steps short of the removal time, at 1.5 - 0.04 = 1.46 s after the hit, with the
    // pole still there. The four steps below end at 1.54 s, so the removal is pinned to a window
    // of 0.08 s.
    rig.t.run_for(hit_at + 1.5 - rig.world().time().time - 2 * kStep, kStep);
    EXPECT_TRUE(pole);
    rig.t.run_for(4 * kStep, kStep);
    EXPECT_FALSE(pole) << "gone destroytime after the hit";
    EXPECT_EQ(sound_objects(), 0) << "its sound goes with it";
    EXPECT_FALSE(log.contains("invoke")) << "the delayed call did not find Destroystart";
}

TEST_F(PoleTest, SecondHitOnABrokenPoleChangesNothing) {
    build(R"({"destroytime": 1.0, "DestroySound": "crash"})");
    ASSERT_TRUE(run_until([&] { return hit(); }));
    const double hit_at = rig.world().time().time;
    engine::Rigidbody* body = pole->get_component<engine::Rigidbody>();
    ASSERT_NE(body, nullptr);
    const Handle<GameObject> first_sound = pole->get_component<stolb_RB_Destroy>()->DestroyAudio;

    // Another car hits it half a second later, through the same delivery physics uses.
    rig.t.run_for(0.5, kStep);
    ASSERT_TRUE(pole);
    // Filled in by hand, so the speed has to be kept equal to the length of the velocity.
    engine::Collision again;
    again.game_object = car;
    again.relative_velocity = {0, 0, -12};
    again.relative_speed = 12;
    rig.world().send_collision_enter(*pole, again);

    EXPECT_EQ(pole->get_component<engine::Rigidbody>(), body) << "no second body";
    EXPECT_EQ(sound_objects(), 1);
    EXPECT_EQ(pole->get_component<stolb_RB_Destroy>()->DestroyAudio, first_sound);
    // No second removal scheduled: it goes on the first one's time.
    rig.t.run_for(hit_at + 1.0 - rig.world().time().time + 2 * kStep, kStep);
    EXPECT_FALSE(pole);
}

TEST_F(PoleTest, PoleThatStartsWithABodyNeverBreaks) {
    build(R"({"destroytime": 0.5, "DestroySound": "crash"})",
          R"("Rigidbody": {"is_kinematic": true})");
    ASSERT_TRUE(run_until([&] { return hit(); }));
    // Twice the destroytime, so a removal scheduled by the hit would have happened by now.
    rig.t.run_for(1.0, kStep);
    EXPECT_TRUE(pole);
    EXPECT_EQ(sound_objects(), 0);
    EXPECT_FALSE(pole->get_component<stolb_RB_Destroy>()->DestroyAudio);
}

TEST_F(PoleTest, NoDelayRemovesThePoleInTheFrameOfTheHit) {
    build(R"({"destroytime": 0, "DestroySound": "crash"})");
    // The pole may already be gone when the condition is checked, so its disappearance ends the
    // wait as well as a logged hit. Nothing after this may reach through the handle.
    ASSERT_TRUE(run_until([&] { return hit() || !pole; }));
    EXPECT_FALSE(pole);
    EXPECT_EQ(sound_objects(), 0);
}

}  // namespace
