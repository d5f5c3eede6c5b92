/*
 * Reads the player's saved choices and hands them to the mixer gains, the population manager and
 * the driving scheme, so one call after a write to the store updates them together.
 */
#include "settings_screen/apply_settings.h"

#include <algorithm>

#include "control/driving_scheme.h"
#include "platform/audio/audio_mixer.h"
#include "platform/core/world.h"
#include "platform/prefs/pref_store.h"
#include "platform/settings/settings.h"
#include "population/ai_contoller.h"

namespace game {

PlayerSettings current_settings(engine::World& world) {
    // The run's own status_overlay is the fallback until the player stores a choice.
    return PlayerSettings::read(world.prefs(),
                                world.service<engine::RunSettings>().values.status_overlay);
}

void apply_settings(engine::World& world) {
    const PlayerSettings s = current_settings(world);
    engine::AudioMixer::gains = {s.volume_master, s.volume_engine, s.volume_effects};
    if (AIContoller* population = AIContoller::manager.get()) {
        population->showStatus = s.status_overlay;
    }
    if (DrivingScheme* scheme = DrivingScheme::manager.get()) scheme->apply(s);
}

}  // namespace game
