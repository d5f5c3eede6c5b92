/*
 * Decides what a pickup is worth, shows it near the camera and pays it out when a car touches it.
 * One random roll at start sets the flags that the distance routine uses to pick a model and the
 * trigger uses to pay. The payment goes straight into the shared balances and the preference
 * store. The pickup then leaves a separate sound object behind, because the pickup itself is
 * destroyed at once and the chime has to outlast it.
 */
#include "economy/moneta.h"

#include <glm/glm.hpp>

#include "control/gamepad_controls.h"
#include "economy/money.h"
#include "economy/pref_keys.h"
#include "platform/audio/audio_source.h"
#include "platform/core/game_object.h"
#include "platform/core/world.h"
#include "platform/physics/collider.h"
#include "platform/prefs/pref_store.h"
#include "shared/run_events.h"

namespace game {
namespace {

// Either model may be left unset in the scene; an empty handle is skipped.
void show(const engine::Handle<engine::GameObject>& object, bool shown) {
    if (object) object->set_active(shown);
}

}  // namespace

void moneta::describe(engine::ClassBuilder<moneta>& c) {
    c.field("monetamodel", &moneta::monetamodel)
        .field("crystalmodel", &moneta::crystalmodel)
        .template_field("ring_sound_destroy", &moneta::ring_sound_destroy)
        .field("random_chance", &moneta::random_chance)
        .field("crystal_change", &moneta::crystal_change)
        .field("money_change", &moneta::money_change)
        .field("myAnim", &moneta::myAnim)
        .field("cam", &moneta::cam);
}

// Compares whole tags by content and case, so "car07" or "Car01" does not collect.
bool moneta::is_car_tag(std::string_view tag) {
    for (const char* car : {"car01", "car02", "car03", "car04", "car05", "car06"}) {
        if (tag == car) return true;
    }
    return false;
}

void moneta::start() {
    show(crystalmodel, false);
    show(monetamodel, false);

    // The upper bound of range is exclusive, hence the + 1. Of the 98 equally likely rolls, 1 to
    // 10 give nothing, 11 to 95 (85 rolls) money and 96 to 98 (3 rolls) a crystal.
    const int roll = world().random().range(kRollMin, kRollMax + 1);
    random_chance = static_cast<float>(roll);
    // Removal happens at the end of the frame; the rest of the set-up still
    // runs and goes with the pickup.
    if (roll <= kNoneUpTo) world().destroy(game_object());
    if (roll >= kCrystalFrom) crystal_change = true;
    if (roll > kNoneUpTo && roll < kCrystalFrom) money_change = true;

    engine::GameObject* camera = world().find("Main Camera");
    cam = camera ? camera->handle() : engine::Handle<engine::GameObject>();

    engine::Animator* animator = get_component<engine::Animator>();
    myAnim =
        animator ? animator->handle_as<engine::Animator>() : engine::Handle<engine::Animator>();
    // The animator stays off until the distance routine first finds the camera near.
    if (myAnim) myAnim->set_enabled(false);

    show(monetamodel, false);
    show(crystalmodel, false);
    start_routine(Check_cam_distance());
}

// Polls at intervals instead of every frame, so a model appears at the earliest one kCheckInterval
// after start. The wait must stay ahead of the camera check: its continue would otherwise spin
// without ever yielding.
engine::Routine moneta::Check_cam_distance() {
    for (;;) {
        co_await engine::wait_seconds(kCheckInterval);
        // Without a camera there is nothing to measure against; the pickup
        // stays as it is and can still be collected.
        if (!cam) continue;
        const float distance = glm::length(transform().position() - cam->transform().position());
        // The comparison is strict: at exactly 100 the pickup is hidden.
        const bool near = distance < kShowDistance;
        if (myAnim) myAnim->set_enabled(near);
        if (near) {
            if (money_change) show(monetamodel, true);
            if (crystal_change) show(crystalmodel, true);
        } else {
            show(monetamodel, false);
            show(crystalmodel, false);
        }
    }
}

void moneta::on_trigger_enter(engine::Collider& other) { enter_trigger(other.game_object().tag()); }

// Pays, gives feedback and removes the pickup, in that order. Destroying it marks the object,
// which is what makes a second collider's call return early.
void moneta::enter_trigger(std::string_view other_tag) {
    // The pickup is already going (collected by another of the car's colliders
    // in the same step, or rolled empty): it pays nothing more.
    if (game_object().destroyed()) return;
    if (!is_car_tag(other_tag)) return;

    engine::PrefStore& prefs = world().prefs();
    if (money_change) {
        // Pays 40 to 89; the + 1 again makes the maximum reachable.
        const auto paid = static_cast<float>(world().random().range(kMoneyMin, kMoneyMax + 1));
        money::money1 += paid;
        prefs.set_float(pref_keys::kMoney, money::money1);
        run_events::coin_collected(paid);
    }
    if (crystal_change) {
        money::crystal1 += 1.0f;
        prefs.set_float(pref_keys::kCrystal, money::crystal1);
    }
    // A tick in the hand for a coin, a firmer one for a crystal.
    haptic_pulse(world(), crystal_change ? 0.6f : 0.3f, kPickupVibration);
    if (!ring_sound_destroy.empty()) {
        engine::GameObject* ring =
            world().instantiate(ring_sound_destroy, transform().position(), transform().rotation());
        // The flag has to be set here, before the sound object's start() reads it to choose the
        // clip.
        auto* chime = ring ? ring->get_component<money_ring_destroy>() : nullptr;
        if (chime) chime->crystal = crystal_change;
    }
    world().destroy(game_object());
}

void money_ring_destroy::describe(engine::ClassBuilder<money_ring_destroy>& c) {
    c.field("money_ring", &money_ring_destroy::money_ring)
        .field("crystal_ring", &money_ring_destroy::crystal_ring)
        .field("crystal", &money_ring_destroy::crystal);
    // start() passes this same string to invoke, so the two must change together.
    c.operation("Destroystart", &money_ring_destroy::Destroystart);
}

// The removal is scheduled outside the audio check, so an object without a source still goes away.
void money_ring_destroy::start() {
    if (auto* source = get_component<engine::AudioSource>()) {
        source->clip = crystal && crystal_ring ? crystal_ring : money_ring;
        source->play();
    }
    invoke("Destroystart", kLifetime);
}

void money_ring_destroy::Destroystart() { world().destroy(game_object()); }

}  // namespace game
