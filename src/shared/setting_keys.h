#pragma once

#include "platform/render/graphics_quality.h"

// The player's choices in the saved progress (floats, like every key). They
// outlive the garage's restart, which wipes the game's progress only; so do
// the hints already shown (`hint_seen_<name>`).
namespace game::setting_keys {

inline constexpr const char* kChoicePrefix = "setting_";
inline constexpr const char* kHintPrefix = "hint_";

inline constexpr const char* kVolumeMaster = "setting_volume_master";    // 0..1, absent: 1
inline constexpr const char* kVolumeEngine = "setting_volume_engine";    // 0..1, absent: 1
inline constexpr const char* kVolumeEffects = "setting_volume_effects";  // 0..1, absent: 1
// 0 sticks, 1 buttons, 2 tilt, 3 wheel; absent: sticks.
inline constexpr const char* kControlScheme = "setting_control_scheme";
inline constexpr const char* kSteerSensitivity = "setting_steer_sensitivity";  // 0.5..2, absent: 1
inline constexpr const char* kTiltNeutral = "setting_tilt_neutral";  // [Units: deg], absent: 0
// 0/1; absent: the settings file's `status_overlay`.
inline constexpr const char* kStatusOverlay = "setting_status_overlay";
inline constexpr const char* kHaptics = "setting_haptics";  // 0/1, absent: 1
// 0 low, 1 medium, 2 high; absent: a window picks one for its device and stores it.
inline constexpr const char* kGraphicsQuality = engine::kGraphicsQualityKey.data();

enum class ControlScheme { sticks = 0, buttons = 1, tilt = 2, wheel = 3 };
inline constexpr int kSchemeCount = 4;

inline constexpr float kMinSensitivity = 0.5f;
inline constexpr float kMaxSensitivity = 2.0f;

}  // namespace game::setting_keys
