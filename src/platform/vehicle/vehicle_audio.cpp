/*
 * Gives a car its sounds from the state of its controller and body. At wake it builds three child
 * sources and keeps handles to them; each update then starts, stops and tunes the two loops, while
 * collisions fire the one-shot crash. The pitch and volume methods hold no state and share one
 * clamped ramp. Each source is fetched through its handle before use, so losing one silences only
 * that sound.
 */
#include "platform/vehicle/vehicle_audio.h"

#include <algorithm>
#include <cmath>
#include <glm/glm.hpp>

#include "platform/audio/audio_source.h"
#include "platform/core/game_object.h"
#include "platform/core/world.h"
#include "platform/physics/collision.h"
#include "platform/physics/rigidbody.h"
#include "platform/vehicle/vehicle_controller.h"

namespace engine {
namespace {

constexpr float kHandbrakeSqueal = 0.6f;     // squeal volume while the handbrake drags a moving car
constexpr float kHandbrakeMinSpeed = 10.0f;  // [Units: km/h]
constexpr float kSquealPitchSpread = 0.2f;   // harder slides whine higher

// Where the range is empty or reversed this becomes a step at from, which avoids dividing by zero.
float ramp(float value, float from, float to) {
    if (!(to > from)) return value >= from ? 1.0f : 0.0f;
    return std::clamp((value - from) / (to - from), 0.0f, 1.0f);
}

}  // namespace

void VehicleAudio::describe(ClassBuilder<VehicleAudio>& c) {
    using A = VehicleAudio;
    c.field("engine_clip", &A::engine_clip)
        .field("squeal_clip", &A::squeal_clip)
        .field("crash_clip", &A::crash_clip)
        .field("idle_pitch", &A::idle_pitch)
        .field("redline_pitch", &A::redline_pitch)
        .field("idle_volume", &A::idle_volume)
        .field("throttle_volume", &A::throttle_volume)
        .field("squeal_slip", &A::squeal_slip)
        .field("squeal_full_slip", &A::squeal_full_slip)
        .field("crash_min_speed", &A::crash_min_speed)
        .field("crash_full_speed", &A::crash_full_speed);
}

AudioSource* VehicleAudio::make_source(const char* name, const std::shared_ptr<AudioClip>& clip,
                                       bool loop) {
    GameObject& holder = world().create_object(name);
    holder.transform().set_parent(&transform(), false);
    auto& source = holder.add_component<AudioSource>();
    // Loops are started by update and the crash by a collision, so no source may start by itself.
    source.play_on_awake = false;
    source.clip = clip;
    source.loop = loop;
    source.min_distance = 5.0f;
    return &source;
}

void VehicleAudio::awake() {
    AudioSource* engine = make_source("engine_sound", engine_clip, true);
    engine->group = AudioSource::Group::engine;
    engine_ = engine->handle_as<AudioSource>();
    squeal_ = make_source("tyre_sound", squeal_clip, true)->handle_as<AudioSource>();
    crash_ = make_source("crash_sound", crash_clip, false)->handle_as<AudioSource>();
}

float VehicleAudio::engine_pitch(float rpm) const {
    // With the default pitches, 3650 rpm is halfway up the range and gives 0.7 + 1.3 * 0.5 = 1.35.
    return idle_pitch + (redline_pitch - idle_pitch) * ramp(rpm, kIdleRpm, kRedlineRpm);
}

float VehicleAudio::squeal_volume(float slip) const {
    // The sign only tells left from right, so it is dropped; by default 4.75 m/s either way gives
    // 0.5.
    return ramp(std::abs(slip), squeal_slip, squeal_full_slip);
}

float VehicleAudio::crash_volume(float speed) const {
    // Written as a negated test so that a NaN speed is silent too.
    if (!(speed > crash_min_speed)) return 0.0f;
    // The floor keeps light hits audible: by default 3 m/s ramps to only about 0.06 and is raised
    // to 0.15.
    return std::max(ramp(speed, crash_min_speed, crash_full_speed), 0.15f);
}

void VehicleAudio::update() {
    const VehicleController* car = get_component<VehicleController>();
    const Rigidbody* body = get_component<Rigidbody>();
    if (!car || !body) return;
    const DashboardInputs* board = car->dashboard.get();
    // Both loops need a car that is under control and mounted; otherwise they stop.
    const bool running = car->control && car->mounted();

    if (AudioSource* engine = engine_.get()) {
        if (running && !engine->is_playing()) engine->play();
        if (!running && engine->is_playing()) engine->stop();
        const float rpm = board ? board->RPM : kIdleRpm;
        engine->pitch = engine_pitch(rpm);
        engine->volume = idle_volume + (throttle_volume - idle_volume) * car->throttle();
    }
    if (AudioSource* squeal = squeal_.get()) {
        const glm::vec3 v = body->velocity();
        // The part of the velocity along the car's right axis is its sideways slide, in m/s.
        const float slip = glm::dot(v, transform().right());
        const float kmh = glm::length(v) * 3.6f;
        float volume = squeal_volume(slip);
        if (car->handbrake() && kmh > kHandbrakeMinSpeed)
            volume = std::max(volume, kHandbrakeSqueal);
        if (!running) volume = 0.0f;
        squeal->volume = volume;
        squeal->pitch = 1.0f + kSquealPitchSpread * volume;
        if (volume > 0.0f && !squeal->is_playing()) squeal->play();
        // Stopping at zero volume keeps a silent loop from playing on.
        if (volume <= 0.0f && squeal->is_playing()) squeal->stop();
    }
}

void VehicleAudio::on_collision_enter(const Collision& hit) {
    AudioSource* crash = crash_.get();
    if (!crash) return;
    const float volume = crash_volume(hit.relative_speed);
    if (volume <= 0.0f) return;
    // A louder crash is not cut by a softer touch that follows it.
    if (crash->is_playing() && crash->volume >= volume) return;
    crash->volume = volume;
    crash->pitch = 1.1f - 0.3f * volume;  // heavy hits sound deeper
    crash->transform().set_position(hit.point);
    crash->play();
}

}  // namespace engine
