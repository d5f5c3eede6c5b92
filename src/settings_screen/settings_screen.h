#pragma once

#include <string>

#include "platform/core/class_registry.h"
#include "platform/core/component.h"
#include "platform/core/handle.h"

namespace game {

// The settings screen, on the root of the template both the title and the
// game instantiate: a row per choice, each changed by its − / + steps or its
// switch. Every change is saved at once (one write to the store) and put to
// work at once; the value texts show what the store holds.
class SettingsScreen : public engine::Component {
public:
    static constexpr float kVolumeStep = 0.1f;
    static constexpr float kSensitivityStep = 0.25f;

    // The texts that show each row's value.
    engine::Handle<engine::GameObject> master_text;
    engine::Handle<engine::GameObject> engine_text;
    engine::Handle<engine::GameObject> effects_text;
    engine::Handle<engine::GameObject> controls_text;
    engine::Handle<engine::GameObject> steering_text;
    engine::Handle<engine::GameObject> tilt_text;
    engine::Handle<engine::GameObject> graphics_text;
    engine::Handle<engine::GameObject> vibration_text;
    engine::Handle<engine::GameObject> status_text;

    static void describe(engine::ClassBuilder<SettingsScreen>& c);

    void awake() { show_values(); }

    // `step` is +1 or -1: one step up or down.
    void VolumeMaster(float step);
    void VolumeEngine(float step);
    void VolumeEffects(float step);
    void SteerSensitivity(float step);
    // Through the choices, round and round.
    void ControlScheme(float step);
    void GraphicsQuality(float step);
    void Vibration();
    void StatusOverlay();
    // The device's roll now steers straight.
    void CalibrateTilt();
    void ResetToDefaults();
    void Back();

    void show_values();

private:
    void store(const char* key, float value);
};

}  // namespace game
