/*
 * Turns the held state of the OnScreenButton on the same object into one batch of calls per
 * change, by comparing it in update() with the state last acted on. A missing button counts as not
 * held.
 */
#include "platform/ui/hold_control.h"

#include "platform/core/game_object.h"
#include "platform/ui/on_screen_controls.h"

namespace engine {

void HoldControl::describe(ClassBuilder<HoldControl>& c) {
    c.field("on_press", &HoldControl::on_press)
        .field("on_release", &HoldControl::on_release)
        .binding_list("on_press", "target", "component", "operation")
        .binding_list("on_release", "target", "component", "operation");
}

void HoldControl::update() {
    const OnScreenButton* button = get_component<OnScreenButton>();
    const bool held = button && button->held;
    if (held == holding_) return;
    // Stored before the calls, so a call that leads to release() sees the new state.
    holding_ = held;
    make_calls(held ? on_press : on_release);
}

void HoldControl::release() {
    if (!holding_) return;
    holding_ = false;
    make_calls(on_release);
}

void HoldControl::make_calls(const std::vector<ButtonCall>& calls) {
    call_operations(world(), "control " + game_object().path(), calls);
}

}  // namespace engine
