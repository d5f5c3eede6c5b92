#pragma once

#include <string_view>

#include "shared/setting_keys.h"

namespace engine {
class PrefStore;
}

namespace game {

// The player's choices as the saved progress holds them, each held to its
// range; a key that is absent (or out of range) reads as its default.
struct PlayerSettings {
    using Scheme = setting_keys::ControlScheme;

    float volume_master = 1.0f;   // [Limit: 0..1]
    float volume_engine = 1.0f;   // [Limit: 0..1]
    float volume_effects = 1.0f;  // [Limit: 0..1]
    Scheme control_scheme = Scheme::sticks;
    float steer_sensitivity = 1.0f;  // [Limit: 0.5..2] times the steering every scheme gives
    float tilt_neutral = 0.0f;       // [Units: deg] the device's roll that steers straight
    bool status_overlay = false;
    bool haptics = true;
    int graphics_quality = -1;  // 0 low, 1 medium, 2 high; -1 not chosen yet

    // `overlay_default` is the settings file's choice, used while the key is absent.
    static PlayerSettings read(const engine::PrefStore& prefs, bool overlay_default);
};

// A player's choice: kept by the garage's restart, as the hints shown are.
bool survives_restart(std::string_view key);

}  // namespace game
