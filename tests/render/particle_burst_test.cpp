/*
 * Runs particle bursts in a small world at a fixed step and checks how many particles are alive,
 * whether they are shown and how high they fly. BurstRig builds a scene with one burst at height
 * 1, and the particles are read as child objects of the burst. A particle that has ended is
 * hidden, not removed.
 */
#include "platform/render/particle_burst.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/core/world.h"
#include "support/test_world.h"

namespace {

using engine::ParticleBurst;

constexpr float kDt = 1.0f / 60.0f;

struct BurstRig {
    explicit BurstRig(const std::string& fields) {
        t.build(R"({"objects": [{"name": "burst", "position": [0, 1, 0],
                    "components": {"ParticleBurst": )" +
                fields + "}}]}");
        object = t.world().find("burst");
        burst = object->get_component<ParticleBurst>();
    }
    std::size_t objects() { return t.world().objects_in_hierarchy_order().size(); }
    // The highest and lowest shown particle.
    std::pair<float, float> heights() {
        // With no child shown, these starting values are returned as they are.
        float top = -1e9f, bottom = 1e9f;
        for (engine::Transform* child : object->transform().children()) {
            if (!child->game_object().active_self()) continue;
            top = std::max(top, child->position().y);
            bottom = std::min(bottom, child->position().y);
        }
        return {top, bottom};
    }

    testing_support::TestWorld t;
    engine::GameObject* object = nullptr;
    ParticleBurst* burst = nullptr;
};

TEST(ParticleBurst, OneShotFliesOnceThenHides) {
    BurstRig r(R"({"count": 10, "lifetime": 0.3, "speed": 6})");
    // One frame first, so that the particles exist before the objects are counted.
    r.t.frames(1, kDt);
    EXPECT_EQ(r.burst->alive(), 10);
    const std::size_t made = r.objects();
    r.t.run_for(0.5, kDt);
    EXPECT_EQ(r.burst->alive(), 0);
    for (engine::Transform* child : r.object->transform().children()) {
        EXPECT_FALSE(child->game_object().active_self());
    }
    EXPECT_EQ(r.objects(), made) << "particles are made once, not per frame";
}

TEST(ParticleBurst, SmokeLoopsAndRises) {
    // Negative gravity pulls upwards.
    BurstRig r(R"({"count": 20, "lifetime": 1.0, "speed": 1, "spread": 0.3, "gravity": -1,
                   "loop": true})");
    r.t.frames(1, kDt);
    const std::size_t made = r.objects();
    // Five lifetimes, so each particle must have been reused in place for the object count to stay
    // the same.
    r.t.run_for(5.0, kDt);
    EXPECT_EQ(r.burst->alive(), 20);
    EXPECT_EQ(r.objects(), made);
    const auto [top, bottom] = r.heights();
    EXPECT_GT(top, 1.5f) << "smoke rises from the origin";
    EXPECT_GE(bottom, 0.9f) << "and does not fall";
}

TEST(ParticleBurst, SparksFall) {
    BurstRig r(R"({"count": 12, "lifetime": 2.0, "speed": 2, "gravity": 9.81})");
    // Still within the lifetime of 2. Even straight up at speed 2, gravity gives 2 * 1.5 - 9.81 *
    // 1.5² / 2, about -8, well below the start.
    r.t.run_for(1.5, kDt);
    const auto [top, bottom] = r.heights();
    EXPECT_LT(top, 1.0f) << "everything falls below the origin after a while";
    (void)bottom;
}

TEST(ParticleBurst, PausedParticlesHold) {
    BurstRig r(R"({"count": 5, "lifetime": 0.3})");
    r.t.frames(1, kDt);
    // The 60 frames below would outlast the 0.3 lifetime if unscaled time were counted.
    r.t.world().time().time_scale = 0.0f;
    r.t.frames(60, kDt);  // a second of the clock; no game time passes
    EXPECT_EQ(r.burst->alive(), 5) << "a paused game holds its sparks";
}

}  // namespace
