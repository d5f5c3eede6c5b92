#pragma once

#include <memory>

#include "platform/audio/audio_clip.h"
#include "platform/core/class_registry.h"
#include "platform/core/component.h"
#include "platform/core/handle.h"

namespace game {

// A breakable roadside prop: the first hit turns it into a loose physics
// body with a looping crash sound, and it goes `destroytime` seconds later.
class stolb_RB_Destroy : public engine::Component {
public:
    static constexpr float kSoundMinDistance = 5.0f;  // [Units: m]

    float destroytime = 0.0f;  // [Units: s of game time] from the first hit to the removal
    std::shared_ptr<engine::AudioClip> DestroySound;
    engine::Handle<engine::GameObject> DestroyAudio;  // the sound object made at the first hit

    static void describe(engine::ClassBuilder<stolb_RB_Destroy>& c);

    void on_collision_enter(const engine::Collision& hit);
    // Breaks the prop loose unless it already has a body of its own.
    void break_off();
    void Destroystart();
};

}  // namespace game
