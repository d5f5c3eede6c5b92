#pragma once

#include <memory>

#include "platform/audio/audio_clip.h"
#include "platform/core/class_registry.h"
#include "platform/core/component.h"
#include "platform/core/handle.h"

namespace engine {

class AudioSource;
class VehicleController;
struct Collision;

// The car's own sounds, beside its VehicleController: an engine loop whose
// pitch follows the dashboard's RPM and whose volume follows the throttle,
// a tyre squeal while the car slides sideways or drags the handbrake, and a
// crash whose volume grows with the impact speed. Each plays from a child
// object it makes at wake ("engine_sound", "tyre_sound", "crash_sound").
class VehicleAudio : public Component {
public:
    std::shared_ptr<AudioClip> engine_clip;
    std::shared_ptr<AudioClip> squeal_clip;
    std::shared_ptr<AudioClip> crash_clip;
    float idle_pitch = 0.7f;         // [Limit: > 0] engine pitch at idle RPM
    float redline_pitch = 2.0f;      // [Limit: > 0] at the redline
    float idle_volume = 0.3f;        // [Limit: 0..1] coasting
    float throttle_volume = 0.8f;    // [Limit: 0..1] full throttle
    float squeal_slip = 2.5f;        // [Units: m/s] sideways speed where the tyres start to squeal
    float squeal_full_slip = 7.0f;   // [Units: m/s] where they squeal at full volume
    float crash_min_speed = 2.0f;    // [Units: m/s] softer touches make no sound
    float crash_full_speed = 20.0f;  // [Units: m/s] impacts this hard play at full volume

    static constexpr float kIdleRpm = 800.0f;
    static constexpr float kRedlineRpm = 6500.0f;

    static void describe(ClassBuilder<VehicleAudio>& c);

    void awake();
    void update();
    void on_collision_enter(const Collision& hit);

    // The engine's pitch at `rpm` (clamped to idle..redline).
    float engine_pitch(float rpm) const;
    // 0..1 squeal volume for a sideways speed [Units: m/s].
    float squeal_volume(float slip) const;
    // 0..1 crash volume for an impact speed [Units: m/s]; 0 below crash_min_speed.
    float crash_volume(float speed) const;

private:
    AudioSource* make_source(const char* name, const std::shared_ptr<AudioClip>& clip, bool loop);

    Handle<AudioSource> engine_;
    Handle<AudioSource> squeal_;
    Handle<AudioSource> crash_;
};

}  // namespace engine
