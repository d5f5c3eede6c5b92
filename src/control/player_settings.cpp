/*
 * Builds a PlayerSettings value from the preference store, one key at a time. Numbers go through a
 * helper that clamps them and flags through one that splits at one half, so an absent key falls
 * back to its default. Nothing is written back to the store.
 */
#include "control/player_settings.h"

#include <algorithm>
#include <cmath>

#include "platform/prefs/pref_store.h"

namespace game {
namespace {

namespace keys = setting_keys;

float read_clamped(const engine::PrefStore& prefs, const char* key, float fallback, float low,
                   float high) {
    if (!prefs.has_key(key)) return fallback;
    const float value = prefs.get_float(key, fallback);
    // Finiteness is tested first because std::clamp would let a NaN through. A finite value
    // outside the range moves to the nearer limit, so a volume of 1.7 reads as 1, not as the
    // fallback.
    return std::isfinite(value) ? std::clamp(value, low, high) : fallback;
}

bool read_flag(const engine::PrefStore& prefs, const char* key, bool fallback) {
    // Flags are stored as floats; a NaN compares false and so reads as off, not as the fallback.
    return prefs.has_key(key) ? prefs.get_float(key) >= 0.5f : fallback;
}

}  // namespace

PlayerSettings PlayerSettings::read(const engine::PrefStore& prefs, bool overlay_default) {
    PlayerSettings s;
    s.volume_master = read_clamped(prefs, keys::kVolumeMaster, 1.0f, 0.0f, 1.0f);
    s.volume_engine = read_clamped(prefs, keys::kVolumeEngine, 1.0f, 0.0f, 1.0f);
    s.volume_effects = read_clamped(prefs, keys::kVolumeEffects, 1.0f, 0.0f, 1.0f);
    const float scheme = read_clamped(prefs, keys::kControlScheme, 0.0f, 0.0f,
                                      static_cast<float>(keys::kSchemeCount - 1));
    // The clamp to kSchemeCount - 1 comes before the cast, so the rounded index stays below the
    // count.
    s.control_scheme = static_cast<Scheme>(static_cast<int>(std::lround(scheme)));
    s.steer_sensitivity = read_clamped(prefs, keys::kSteerSensitivity, 1.0f, keys::kMinSensitivity,
                                       keys::kMaxSensitivity);
    s.tilt_neutral = read_clamped(prefs, keys::kTiltNeutral, 0.0f, -90.0f, 90.0f);
    s.status_overlay = read_flag(prefs, keys::kStatusOverlay, overlay_default);
    s.haptics = read_flag(prefs, keys::kHaptics, true);
    // An absent key must stay distinct from level 0, hence -1.
    s.graphics_quality = prefs.has_key(keys::kGraphicsQuality)
                             ? static_cast<int>(std::lround(
                                   read_clamped(prefs, keys::kGraphicsQuality, 1.0f, 0.0f, 2.0f)))
                             : -1;
    return s;
}

bool survives_restart(std::string_view key) {
    return key.starts_with(setting_keys::kChoicePrefix) ||
           key.starts_with(setting_keys::kHintPrefix);
}

}  // namespace game
