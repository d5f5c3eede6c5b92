#include "vehicle/water_splash.h"

#include <gtest/gtest.h>

#include <cmath>
#include <glm/glm.hpp>
#include <string>

#include "platform/audio/audio_source.h"
#include "platform/physics/rigidbody.h"
#include "vehicle_game/game_rig.h"

namespace {

using testing_support::floating_car_json;
using testing_support::GameRig;

constexpr float kStep = 0.02f;

// A car floating at 10 m/s through a 10 m pool (tagged `tag`) that starts
// 5 m ahead of it, the water's drag light enough to let it out again.
struct PoolRig {
    explicit PoolRig(const std::string& tag) {
        rig.t.build(R"({"objects": [
            {"name": "pool", "tag": ")" +
                    tag + R"(", "position": [0, 1, 12],
             "components": {"BoxCollider": {"size": [10, 4, 10], "is_trigger": true}}}, )" +
                    floating_car_json("car01", "car01", {0, 1.2f, 0},
                                      R"("water_splash": {"splash": "splash", "drag": 0.5})") +
                    "]}");
        rig.t.frames(1, kStep);
        body()->set_velocity({0, 0, 10});
    }
    engine::Rigidbody* body() { return rig.find("car01").get_component<engine::Rigidbody>(); }
    float z() { return rig.find("car01").transform().position().z; }
    // Steps until the car is past `z` (a few seconds at most).
    void drive_to(float to) {
        for (int i = 0; i < 500 && z() < to; ++i) rig.t.frames(1, kStep);
        ASSERT_GE(z(), to) << "the car stopped at " << z();
    }
    int splashes() {
        int n = 0;
        for (engine::GameObject* o : rig.world().objects_in_hierarchy_order())
            n += o->name() == "splash";
        return n;
    }

    GameRig rig;
};

TEST(WaterSplash, InWaterTheCarSplashesOnceAndSlowsUntilItIsOut) {
    PoolRig p("water");
    p.drive_to(2.0f);
    EXPECT_EQ(p.splashes(), 0) << "dry so far";
    EXPECT_NEAR(glm::length(p.body()->velocity()), 10.0f, 1e-3f);
    for (int i = 0; i < 100 && p.splashes() == 0; ++i) p.rig.t.frames(1, kStep);
    ASSERT_EQ(p.splashes(), 1) << "a splash as it went in";
    const engine::GameObject* splash = nullptr;
    for (engine::GameObject* o : p.rig.world().objects_in_hierarchy_order())
        if (o->name() == "splash") splash = o;
    EXPECT_NEAR(splash->transform().position().z, p.z(), 1.0f) << "where the car went in";
    const auto* sound = splash->get_component<engine::AudioSource>();
    ASSERT_NE(sound, nullptr);
    EXPECT_TRUE(sound->is_playing()) << "heard as well as seen";
    ASSERT_TRUE(sound->clip);
    EXPECT_EQ(sound->clip->name, "splash");
    // Half a second in the water, each step taking 0.5 / s of the speed: e^-0.25 of it left.
    p.rig.t.run_for(0.5, kStep);
    const float slowed = glm::length(p.body()->velocity());
    EXPECT_NEAR(slowed, 10.0f * std::exp(-0.25f), 0.2f);
    EXPECT_EQ(p.splashes(), 1) << "one splash a way in";
    // Out of the far side it keeps the speed it has left.
    p.drive_to(20.0f);
    const float out = glm::length(p.body()->velocity());
    p.rig.t.run_for(0.5, kStep);
    EXPECT_NEAR(glm::length(p.body()->velocity()), out, 1e-3f);
    // The splash's drops are down and it is gone.
    p.rig.t.run_for(1.5, kStep);
    EXPECT_EQ(p.splashes(), 0);
}

TEST(WaterSplash, OtherTriggersNeitherSplashNorDrag) {
    PoolRig p("zapravka");
    p.drive_to(20.0f);
    EXPECT_EQ(p.splashes(), 0);
    EXPECT_NEAR(glm::length(p.body()->velocity()), 10.0f, 1e-3f);
}

}  // namespace
