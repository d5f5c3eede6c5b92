/*
 * Drives the same floating car into a pole twice, with and without a breakaway base, and compares
 * the speed left after one second.
 */
#include <gtest/gtest.h>

#include <glm/glm.hpp>
#include <string>

#include "platform/physics/rigidbody.h"
#include "vehicle_game/game_rig.h"

namespace {

using testing_support::floating_car_json;
using testing_support::GameRig;

constexpr float kStep = 0.02f;

// A car floating at 20 m/s (72 km/h) into a pole 8 m ahead; with a breakaway
// base the car ploughs on, without one it stops on the pole.
float speed_after_pole(bool breakaway) {
    GameRig rig;
    // Spliced into the pole's component list, so the two runs differ in nothing else.
    const std::string extra = breakaway ? R"(, "breakaway_base": {})" : "";
    rig.t.build(R"({"objects": [
        {"name": "ground", "position": [0, -0.5, 0],
         "components": {"BoxCollider": {"size": [200, 1, 200]}}},
        {"name": "pole", "position": [0.2, 2.05, 8],
         "components": {"BoxCollider": {"size": [0.3, 4, 0.3]},
                        "stolb_RB_Destroy": {"destroytime": 6})" +
                extra + R"(}}, )" + floating_car_json("car01", "car01", {0, 1.2f, 0}) + "]}");
    auto* car = rig.find("car01").get_component<engine::Rigidbody>();
    // The first frame lets the body join physics before it gets its velocity.
    rig.t.frames(1, kStep);
    car->set_velocity({0, 0, 20});
    rig.t.run_for(1.0, kStep);
    // The scene gives the pole no Rigidbody, so finding one shows that the break added it, in both
    // runs.
    EXPECT_NE(rig.find("pole").get_component<engine::Rigidbody>(), nullptr)
        << "the pole still breaks as written";
    return glm::length(car->velocity());
}

TEST(BreakawayBase, CarKeepsMostOfItsSpeedThroughAPole) {
    const float kept = speed_after_pole(true);
    const float stopped = speed_after_pole(false);
    std::printf("1 s after a pole at 20 m/s: %.1f m/s with a breakaway base, %.1f without\n", kept,
                stopped);
    EXPECT_GT(kept, 14.0f);
    // The margin over the plain pole keeps this from passing when the base makes no difference.
    EXPECT_GT(kept, stopped + 3.0f);
}

}  // namespace
