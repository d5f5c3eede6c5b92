#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/animation/animator.h"
#include "platform/audio/audio_clip.h"
#include "platform/core/class_registry.h"
#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/routine.h"

namespace game {

// A pickup lying in the world. At scene start it rolls once whether it pays
// money, a crystal or nothing (then it removes itself); it shows its model and
// runs its animator only while the main camera is near; a car driving into its
// trigger collects it.
class moneta : public engine::Component {
public:
    static constexpr int kRollMin = 1;
    static constexpr int kRollMax = 98;      // inclusive
    static constexpr int kNoneUpTo = 10;     // rolls 1..10: nothing
    static constexpr int kCrystalFrom = 96;  // rolls 96..98: a crystal; between: money
    static constexpr int kMoneyMin = 40;
    static constexpr int kMoneyMax = 89;              // inclusive
    static constexpr float kCheckInterval = 0.6f;     // [Units: s of game time]
    static constexpr float kShowDistance = 100.0f;    // [Units: m] shown only closer than this
    static constexpr float kPickupVibration = 0.08f;  // [Units: s]

    engine::Handle<engine::GameObject> monetamodel;
    engine::Handle<engine::GameObject> crystalmodel;
    std::string ring_sound_destroy;  // template left behind on collection
    float random_chance = 0.0f;      // the roll that chose the kind
    bool crystal_change = false;
    bool money_change = false;
    engine::Handle<engine::Animator> myAnim;
    engine::Handle<engine::GameObject> cam;

    static void describe(engine::ClassBuilder<moneta>& c);
    // Whether a collider with this tag belongs to a car that collects pickups.
    static bool is_car_tag(std::string_view tag);

    void start();
    void on_trigger_enter(engine::Collider& other);

    // A collider tagged `other_tag` entered the trigger.
    void enter_trigger(std::string_view other_tag);

private:
    engine::Routine Check_cam_distance();
};

// The sound a collected pickup leaves behind: plays once, goes a second later.
class money_ring_destroy : public engine::Component {
public:
    static constexpr float kLifetime = 1.0f;  // [Units: s of game time]

    std::shared_ptr<engine::AudioClip> money_ring;
    // The brighter chime of a crystal; the pickup sets `crystal` as it
    // places the sound. Without a clip, money_ring plays for both.
    std::shared_ptr<engine::AudioClip> crystal_ring;
    bool crystal = false;

    static void describe(engine::ClassBuilder<money_ring_destroy>& c);

    void start();
    void Destroystart();
};

}  // namespace game
