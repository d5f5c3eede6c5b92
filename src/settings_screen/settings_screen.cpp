/*
 * Turns presses on the settings rows into stored values. A press works out a new value, mostly
 * from the current choices, and passes it to store(), which writes the key, applies the settings
 * and redraws the texts; the write comes first because both later steps read the store again. No
 * copy of a choice is kept here, so leaving the screen has nothing to save. A reset takes the same
 * last two steps after deleting keys instead of writing one.
 */
#include "settings_screen/settings_screen.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "control/player_settings.h"
#include "platform/core/game_object.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/prefs/pref_store.h"
#include "platform/ui/ui_components.h"
#include "settings_screen/apply_settings.h"

namespace game {
namespace {

namespace keys = setting_keys;

// Indexed by the ControlScheme value, so the order must match the enum.
constexpr std::array<const char*, keys::kSchemeCount> kSchemeNames = {"STICKS", "BUTTONS", "TILT",
                                                                      "WHEEL"};
// Indexed by the stored quality, 0 to 2; the count passed to cycled() in GraphicsQuality must
// match.
constexpr std::array<const char*, 3> kQualityNames = {"LOW", "MEDIUM", "HIGH"};

// Steps land on whole steps, so ten presses from 0 reach exactly 1.
float stepped(float value, float step, float by, float low, float high) {
    // An off-grid 0.33 with a step of 0.1 rounds to 3 steps, so +1 gives 0.4; from 1.0 a further
    // +1 gives 1.1, which the clamp returns to 1.
    const float steps = std::round(value / step) + by;
    return std::clamp(steps * step, low, high);
}

int cycled(int value, float by, int count) {
    const int next = (value + static_cast<int>(std::lround(by))) % count;
    // The remainder keeps the sign of a negative sum: from 0 a step of -1 gives -1, which wraps to
    // count - 1.
    return next < 0 ? next + count : next;
}

void set_text(const engine::Handle<engine::GameObject>& object, const std::string& text) {
    // An unassigned text, or an object without a UIText, is skipped, so a template may leave out a
    // row's value.
    if (!object) return;
    if (auto* t = object->get_component<engine::UIText>()) t->text = text;
}

std::string percent(float gain) {
    // Rounded, not truncated, so a gain a hair under 0.7 doesn't show as 69%.
    return std::to_string(static_cast<int>(std::lround(gain * 100.0f))) + "%";
}

std::string fixed(const char* format, float value) {
    char out[32];
    std::snprintf(out, sizeof out, format, static_cast<double>(value));
    return out;
}

}  // namespace

void SettingsScreen::describe(engine::ClassBuilder<SettingsScreen>& c) {
    c.field("master_text", &SettingsScreen::master_text)
        .field("engine_text", &SettingsScreen::engine_text)
        .field("effects_text", &SettingsScreen::effects_text)
        .field("controls_text", &SettingsScreen::controls_text)
        .field("steering_text", &SettingsScreen::steering_text)
        .field("tilt_text", &SettingsScreen::tilt_text)
        .field("graphics_text", &SettingsScreen::graphics_text)
        .field("vibration_text", &SettingsScreen::vibration_text)
        .field("status_text", &SettingsScreen::status_text);
    c.operation("VolumeMaster", &SettingsScreen::VolumeMaster)
        .operation("VolumeEngine", &SettingsScreen::VolumeEngine)
        .operation("VolumeEffects", &SettingsScreen::VolumeEffects)
        .operation("SteerSensitivity", &SettingsScreen::SteerSensitivity)
        .operation("ControlScheme", &SettingsScreen::ControlScheme)
        .operation("GraphicsQuality", &SettingsScreen::GraphicsQuality)
        .operation("Vibration", &SettingsScreen::Vibration)
        .operation("StatusOverlay", &SettingsScreen::StatusOverlay)
        .operation("CalibrateTilt", &SettingsScreen::CalibrateTilt)
        .operation("ResetToDefaults", &SettingsScreen::ResetToDefaults)
        .operation("Back", &SettingsScreen::Back);
}

void SettingsScreen::VolumeMaster(float step) {
    store(keys::kVolumeMaster,
          stepped(current_settings(world()).volume_master, kVolumeStep, step, 0.0f, 1.0f));
}

void SettingsScreen::VolumeEngine(float step) {
    store(keys::kVolumeEngine,
          stepped(current_settings(world()).volume_engine, kVolumeStep, step, 0.0f, 1.0f));
}

void SettingsScreen::VolumeEffects(float step) {
    store(keys::kVolumeEffects,
          stepped(current_settings(world()).volume_effects, kVolumeStep, step, 0.0f, 1.0f));
}

void SettingsScreen::SteerSensitivity(float step) {
    store(keys::kSteerSensitivity,
          stepped(current_settings(world()).steer_sensitivity, kSensitivityStep, step,
                  keys::kMinSensitivity, keys::kMaxSensitivity));
}

void SettingsScreen::ControlScheme(float step) {
    const int scheme = static_cast<int>(current_settings(world()).control_scheme);
    store(keys::kControlScheme, static_cast<float>(cycled(scheme, step, keys::kSchemeCount)));
}

void SettingsScreen::GraphicsQuality(float step) {
    // From AUTO a step goes as from MEDIUM, the middle of the three.
    const int chosen = current_settings(world()).graphics_quality;
    // Unset is negative; counting from 1, a step up stores 2 (HIGH) and a step down stores 0
    // (LOW).
    const int quality = chosen < 0 ? 1 : chosen;
    store(keys::kGraphicsQuality, static_cast<float>(cycled(quality, step, 3)));
}

void SettingsScreen::Vibration() {
    // Flips the value in effect, so the first press with no stored key writes 0, as absent counts
    // as on.
    store(keys::kHaptics, current_settings(world()).haptics ? 0.0f : 1.0f);
}

void SettingsScreen::StatusOverlay() {
    store(keys::kStatusOverlay, current_settings(world()).status_overlay ? 0.0f : 1.0f);
}

void SettingsScreen::CalibrateTilt() {
    const float roll = world().input().tilt();
    // The finite check must come before the clamp, which would pass a NaN through into the store;
    // such a reading stores 0 instead.
    store(keys::kTiltNeutral, std::isfinite(roll) ? std::clamp(roll, -90.0f, 90.0f) : 0.0f);
}

void SettingsScreen::ResetToDefaults() {
    // The predicate picks the keys to keep: progress and shown hints stay, while choices are
    // deleted so that reads fall back to their defaults.
    world().prefs().delete_all_but(
        [](std::string_view key) { return !key.starts_with(keys::kChoicePrefix); });
    apply_settings(world());
    show_values();
}

void SettingsScreen::Back() { game_object().set_active(false); }

// Does no range check: callers pass values already clamped, wrapped or limited to 0 and 1.
void SettingsScreen::store(const char* key, float value) {
    world().prefs().set_float(key, value);
    apply_settings(world());
    show_values();
}

// SettingsMenu::Open calls this too, so a screen hidden by Back shows the store's present values
// when it returns.
void SettingsScreen::show_values() {
    const PlayerSettings s = current_settings(world());
    set_text(master_text, percent(s.volume_master));
    set_text(engine_text, percent(s.volume_engine));
    set_text(effects_text, percent(s.volume_effects));
    set_text(controls_text, kSchemeNames[static_cast<std::size_t>(s.control_scheme)]);
    set_text(steering_text, fixed("x%.2f", s.steer_sensitivity));
    // The sign is always printed and the two escaped bytes are the degree sign in UTF-8: 12.4
    // shows as +12°.
    set_text(tilt_text, fixed("%+.0f\xC2\xB0", s.tilt_neutral));
    // Unset until a window has chosen for its device (and again after a reset).
    set_text(graphics_text, s.graphics_quality < 0
                                ? "AUTO"
                                : kQualityNames[static_cast<std::size_t>(s.graphics_quality)]);
    set_text(vibration_text, s.haptics ? "ON" : "OFF");
    set_text(status_text, s.status_overlay ? "ON" : "OFF");
}

}  // namespace game
