/*
 * Floats a car into a wall and checks the crash feedback on both sides of its speed limit: sparks
 * and camera shake after a hard hit, neither after a slow one. CrashRig builds the scene, runs one
 * frame and only then sets the car moving. Each test steps the world from there and reads the
 * result from the spark object, looked up by name, and from the camera's shake value.
 */
#include "vehicle/crash_feedback.h"

#include <gtest/gtest.h>

#include <glm/glm.hpp>
#include <string>

#include "control/camera_feel.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/particle_burst.h"
#include "vehicle_game/game_rig.h"

namespace {

using testing_support::floating_car_json;
using testing_support::GameRig;

constexpr float kStep = 0.02f;

// A car floating into a wall 8 m ahead at `speed`, with the game's crash
// feedback and a camera that can shake.
struct CrashRig {
    explicit CrashRig(float speed) {
        rig.t.build(R"({"objects": [
            {"name": "Main Camera", "position": [0, 3, -9], "components": {"camera_feel": {}}},
            {"name": "wall", "position": [0, 1, 8],
             "components": {"BoxCollider": {"size": [10, 4, 0.5]}}}, )" +
                    floating_car_json("car01", "car01", {0, 1.2f, 0},
                                      R"("crash_feedback": {"sparks": "hit_sparks",
                                                            "camera": "Main Camera"})") +
                    "]}");
        rig.t.frames(1, kStep);
        // The car's nose starts at z 2.1 and the wall's near face is at 8 - 0.25 = 7.75, a gap of
        // 5.65 m: about 0.38 s at 15 m/s and 1.13 s at 5 m/s.
        rig.find("car01").get_component<engine::Rigidbody>()->set_velocity({0, 0, speed});
        feel = rig.find("Main Camera").get_component<game::camera_feel>();
    }
    engine::GameObject* sparks() { return rig.world().find("hit_sparks"); }

    GameRig rig;
    game::camera_feel* feel = nullptr;
};

TEST(CrashFeedback, AHardHitThrowsSparksAtTheContactAndShakesTheCamera) {
    CrashRig c(15.0f);
    engine::GameObject* sparks = nullptr;
    // Looks after each frame, because the sparks are short-lived and one long run could step past
    // them. The limit is 100 steps, or 2 s.
    for (int i = 0; i < 100 && !sparks; ++i) {
        c.rig.t.frames(1, kStep);
        sparks = c.sparks();
    }
    ASSERT_NE(sparks, nullptr) << "no sparks at the wall";
    EXPECT_NEAR(sparks->transform().position().z, 7.75f, 0.5f) << "sparks at the contact";
    EXPECT_GT(sparks->get_component<engine::ParticleBurst>()->alive(), 0);
    EXPECT_GT(c.feel->shake(), 0.2f);
    // hit_effect_destroy takes them away 0.3 s later.
    c.rig.t.run_for(0.4, kStep);
    EXPECT_EQ(c.sparks(), nullptr);
}

TEST(CrashFeedback, ATouchShowsNothing) {
    CrashRig c(5.0f);  // below the 8 m/s at which the car's life suffers
    c.rig.t.run_for(3.0, kStep);
    EXPECT_EQ(c.sparks(), nullptr);
    EXPECT_EQ(c.feel->shake(), 0.0f);
}

}  // namespace
