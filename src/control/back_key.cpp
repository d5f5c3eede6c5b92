#include "control/back_key.h"

#include <array>

#include "control/reachable_press.h"
#include "platform/core/world.h"
#include "platform/input/input.h"

namespace game {
namespace {

// Topmost first: a screen over another takes the key before the one below.
constexpr std::array<const char*, 6> kBackControls = {
    "button_settings_back", "button_close_map", "button_missions_close",
    "button_mission_ok",    "button_resume",    "button_pause",
};

}  // namespace

void BackKey::describe(engine::ClassBuilder<BackKey>&) {}

void BackKey::awake() {
    // In the input phase, after the on-screen controls, as a tap would land.
    task_ = world().phases().join(engine::FramePhase::input, "back_key", [this](float) {
        if (active_and_enabled() && world().input().key_down(engine::Key::Escape)) {
            press_first_reachable(world(), kBackControls);
        }
    });
}

void BackKey::on_destroy() { world().phases().leave(task_); }

}  // namespace game
