/*
 * Turns the first collision into a delayed removal: break_off adds a Rigidbody, schedules
 * Destroystart and attaches a looping sound object. The Rigidbody doubles as the mark of a broken
 * prop, so later hits return early and neither restart the delay nor add a second sound.
 */
#include "vehicle/stolb_rb_destroy.h"

#include "platform/audio/audio_source.h"
#include "platform/core/game_object.h"
#include "platform/core/world.h"
#include "platform/physics/rigidbody.h"

namespace game {

void stolb_RB_Destroy::describe(engine::ClassBuilder<stolb_RB_Destroy>& c) {
    c.field("destroytime", &stolb_RB_Destroy::destroytime)
        .field("DestroySound", &stolb_RB_Destroy::DestroySound)
        .field("DestroyAudio", &stolb_RB_Destroy::DestroyAudio);
    c.operation("Destroystart", &stolb_RB_Destroy::Destroystart);
}

void stolb_RB_Destroy::on_collision_enter(const engine::Collision&) { break_off(); }

void stolb_RB_Destroy::break_off() {
    // A prop with a body is broken already (or was never meant to break).
    if (get_component<engine::Rigidbody>()) return;
    game_object().add_component<engine::Rigidbody>();
    invoke("Destroystart", destroytime);

    engine::GameObject& sound = world().create_object("DestroySound1");
    sound.transform().set_position(transform().position());
    sound.transform().set_rotation(transform().rotation());
    // A child of the prop, so the crash is heard from wherever the loose body rolls.
    sound.transform().set_parent(&transform(), true);
    DestroyAudio = sound.handle();
    auto& source = sound.add_component<engine::AudioSource>();
    source.min_distance = kSoundMinDistance;
    source.clip = DestroySound;
    source.loop = true;
    source.play();
}

void stolb_RB_Destroy::Destroystart() { world().destroy(game_object()); }

}  // namespace game
