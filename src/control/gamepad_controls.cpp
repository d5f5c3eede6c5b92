#include "control/gamepad_controls.h"

#include <algorithm>

#include "control/reachable_press.h"
#include "platform/core/game_object.h"
#include "platform/core/shared_values.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/prefs/pref_store.h"
#include "shared/setting_keys.h"
#include "shared/value_groups.h"

namespace game {

int GamepadControls::vibrations = 0;
float GamepadControls::last_vibration = 0.0f;
const engine::SharedValue gamepad_values[] = {
    {GamepadControls::vibrations, "GamepadControls::vibrations", value_group::kSession},
    {GamepadControls::last_vibration, "GamepadControls::last_vibration", value_group::kSession},
};

const std::vector<GamepadControls::Binding>& GamepadControls::bindings() {
    using enum engine::PadButton;
    // B for the beacon: the lights sit under the thumb's rest, beside the
    // handbrake, where a panicked press does no harm.
    static const std::vector<Binding> table{
        {A, {"Jumping"}},
        {Y, {"button_change_view", "CameraSwitch"}},
        {X, {"button_evac"}},
        {B, {"button_migalka"}},
        {Start, {"button_pause", "button_resume"}},
        {Back, {"GetOutVehicle", "GetInVehicle"}},
        {RightShoulder, {"button_open_carElements"}},
    };
    return table;
}

void GamepadControls::describe(engine::ClassBuilder<GamepadControls>& c) {
    c.field("player", &GamepadControls::player)
        .field("on_screen", &GamepadControls::on_screen)
        .field("faded_alpha", &GamepadControls::faded_alpha)
        .field("connected", &GamepadControls::connected)
        .field("in_use", &GamepadControls::in_use)
        .class_value("vibrations", &GamepadControls::vibrations)
        .class_value("last_vibration", &GamepadControls::last_vibration);
}

void GamepadControls::awake() {
    // In the input phase, after the on-screen controls: the car reads the
    // axes in this frame's fixed steps, and a button presses its control
    // when a finger's would.
    task_ = world().phases().join(engine::FramePhase::input, "gamepad", [this](float) {
        if (active_and_enabled()) read(world().service<engine::Gamepad>());
    });
}

void GamepadControls::on_destroy() { world().phases().leave(task_); }

void GamepadControls::read(const engine::Gamepad& pad) {
    connected = pad.connected();
    drive(pad);
    if (connected) press_buttons(pad);
    const auto& pointers = world().input().pointers();
    const bool touch = std::any_of(pointers.begin(), pointers.end(),
                                   [](const engine::Pointer& p) { return p.pressed; });
    if (touch) {
        show_faded(false);
    } else if (pad.touched()) {
        show_faded(true);
    }
}

void GamepadControls::drive(const engine::Gamepad& pad) {
    using enum engine::PadAxis;
    engine::Input& input = world().input();
    const bool walking = player && player->on_foot && !player->taken();
    const float steer = pad.axis(LeftX);
    // The triggers are the pedals; on foot the stick walks as well.
    float pedals = pad.axis(TriggerRight) - pad.axis(TriggerLeft);
    if (walking && pedals == 0.0f) pedals = -pad.axis(LeftY);
    const bool handbrake = pad.button(engine::PadButton::A);
    const bool driving = steer != 0.0f || pedals != 0.0f || handbrake;
    // Like the keys: write while the pad drives and once when it lets go
    // (a pad pulled out lets go of everything), so the sticks on the screen
    // keep the axes otherwise.
    if (driving || driving_axes_) {
        input.set_axis("Horizontal", steer);
        input.set_axis("Vertical", pedals);
        input.set_button("Jump", handbrake);
    }
    driving_axes_ = driving;
}

void GamepadControls::press_buttons(const engine::Gamepad& pad) {
    for (const Binding& binding : bindings()) {
        if (pad.button_down(binding.button)) press_first_reachable(world(), binding.controls);
    }
}

void GamepadControls::show_faded(bool faded) {
    if (in_use == faded) return;
    in_use = faded;
    for (const engine::Handle<engine::UIFade>& fade : on_screen) {
        if (fade) fade->alpha = faded ? std::clamp(faded_alpha, 0.0f, 1.0f) : 1.0f;
    }
}

void haptic_pulse(engine::World& world, float strength, float seconds) {
    if (world.prefs().get_float(setting_keys::kHaptics, 1.0f) == 0.0f) return;
    const float clamped = std::clamp(strength, 0.0f, 1.0f);
    ++GamepadControls::vibrations;
    GamepadControls::last_vibration = clamped;
    world.service<engine::Gamepad>().vibrate({clamped, seconds});
}

}  // namespace game
