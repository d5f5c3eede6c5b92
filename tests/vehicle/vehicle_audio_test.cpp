/*
 * Drives a car through the physics world and reads back the pitch, volume and playing state of its
 * audio sources. SoundCar patches a VehicleAudio into the shared car scene, builds it in a
 * TestWorld and looks the sources up by object name. Time passes only inside drive, so launch
 * merely sets a velocity that the next drive call plays out. The driving tests first run one
 * second without input, so the car drops onto its wheels before anything is measured.
 */
#include "platform/vehicle/vehicle_audio.h"

#include <gtest/gtest.h>

#include <glm/glm.hpp>
#include <stdexcept>
#include <string>

#include "platform/audio/audio_source.h"
#include "platform/core/world.h"
#include "platform/physics/collision.h"
#include "platform/physics/rigidbody.h"
#include "support/test_world.h"
#include "vehicle/car_rig.h"

namespace {

using engine::AudioSource;
using engine::VehicleAudio;
using vehicle_testing::json;

constexpr float kStep = 0.02f;

// car01's build from the vehicle tests, with its sounds, on the real
// physics, and a wall 60 m ahead.
struct SoundCar {
    SoundCar() {
        json scene = vehicle_testing::car_scene(
            {{"engine_torque", 1400}, {"max_speed", 90}}, json::object(),
            json::array({{{"name", "wall"},
                          {"position", {0, 2, 60}},
                          {"components", {{"BoxCollider", {{"size", {20, 4, 1}}}}}}}}));
        // car_scene only overrides components the car already has, so the sounds go into the
        // finished JSON, before it is dumped to text.
        for (json& object : scene["objects"]) {
            if (object["name"] == "car") {
                object["components"]["VehicleAudio"] = {{"engine_clip", "engine"},
                                                        {"squeal_clip", "tyre_squeal"},
                                                        {"crash_clip", "crash"}};
            }
        }
        t.build(scene.dump());
        car = t.world().find("car");
        audio = car->get_component<VehicleAudio>();
    }
    // Searches the whole world, as the sound objects are not in the scene JSON. Throwing on an
    // unknown name lets the result be a reference.
    AudioSource& sound(const char* name) {
        for (engine::GameObject* o : t.world().objects_in_hierarchy_order()) {
            if (o->name() == name) return *o->get_component<AudioSource>();
        }
        throw std::runtime_error(name);
    }
    void drive(float vertical, float horizontal, bool handbrake, float seconds) {
        t.input().set_axis("Vertical", vertical);
        t.input().set_axis("Horizontal", horizontal);
        t.input().set_button("Jump", handbrake);
        t.run_for(seconds, kStep);
    }
    void launch(float kmh) {
        car->get_component<engine::Rigidbody>()->set_velocity(car->transform().forward() * kmh /
                                                              3.6f);
    }

    testing_support::TestWorld t;
    engine::GameObject* car = nullptr;
    VehicleAudio* audio = nullptr;
};

TEST(VehicleAudio, EngineIdlesThenRevsAndGetsLouderOnThrottle) {
    SoundCar c;
    c.drive(0, 0, false, 1.0f);
    AudioSource& engine = c.sound("engine_sound");
    ASSERT_TRUE(engine.is_playing());
    EXPECT_NEAR(engine.pitch, c.audio->idle_pitch, 0.05f);
    // Copied now because `engine` refers to the live source, whose volume changes during the next
    // drive.
    const float idle_volume = engine.volume;
    // First gear, near its top: RPM is high.
    c.drive(1, 0, false, 0.6f);
    EXPECT_GT(engine.pitch, c.audio->idle_pitch + 0.5f);
    EXPECT_GT(engine.volume, idle_volume + 0.3f);
}

TEST(VehicleAudio, TyresSquealInADriftNotOnAStraight) {
    SoundCar straight;
    straight.drive(0, 0, false, 1.0f);
    straight.launch(60);
    straight.drive(0.3f, 0, false, 0.5f);
    EXPECT_FALSE(straight.sound("tyre_sound").is_playing());

    SoundCar drift;
    drift.drive(0, 0, false, 1.0f);
    drift.launch(60);
    drift.drive(0, 0.6f, true, 0.5f);
    AudioSource& squeal = drift.sound("tyre_sound");
    EXPECT_TRUE(squeal.is_playing());
    EXPECT_GE(squeal.volume, 0.5f);
}

TEST(VehicleAudio, CrashIsLouderTheHarderTheHit) {
    struct Case {
        float speed;  // [Units: m/s]
        bool heard;
        float volume;
    };
    // Half volume falls at 11 m/s, and 20 and 40 m/s both give 1.0, so the volume is capped.
    for (const Case c : {Case{1.5f, false, 0.0f}, Case{2.5f, true, 0.15f}, Case{11.0f, true, 0.5f},
                         Case{20.0f, true, 1.0f}, Case{40.0f, true, 1.0f}}) {
        EXPECT_NEAR(VehicleAudio().crash_volume(c.speed), c.volume, 0.01f) << c.speed;
    }
    // And for real: into the wall at about 70 km/h.
    SoundCar c;
    c.drive(0, 0, false, 1.0f);
    c.launch(70);
    AudioSource& crash = c.sound("crash_sound");
    float loudest = 0.0f;
    // One step per pass catches the volume as the crash starts. The limit is 200 * 0.02 = 4 s; at
    // 70 km/h (19.4 m/s) the 57 m to the wall take about 3 s.
    for (int i = 0; i < 200 && loudest == 0.0f; ++i) {
        c.drive(0, 0, false, kStep);
        if (crash.is_playing()) loudest = crash.volume;
    }
    EXPECT_GT(loudest, 0.8f) << "no crash heard at the wall";
    // The wall is 1 m thick and centred on z = 60, so its near face is at 59.5.
    EXPECT_NEAR(crash.transform().position().z, 59.5f, 1.0f) << "the crash sounds where it hit";
}

}  // namespace
