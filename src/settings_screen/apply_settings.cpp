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

void pick_graphics_quality_once(engine::World& world) {
    engine::PrefStore& prefs = world.prefs();
    if (prefs.has_key(setting_keys::kGraphicsQuality)) return;
    const int short_side = std::min(world.screen().width, world.screen().height);
    prefs.set_float(setting_keys::kGraphicsQuality,
                    static_cast<float>(default_graphics_quality(short_side)));
}

}  // namespace game
