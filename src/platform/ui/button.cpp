#include "platform/ui/button.h"

#include "platform/core/world.h"

namespace engine {

void Button::describe(ClassBuilder<Button>& c) {
    c.field("target", &Button::target)
        .field("component", &Button::component)
        .field("operation", &Button::operation)
        .field("pressed_tint", &Button::pressed_tint)
        .binding("target", "component", "operation");
}

std::string Button::press() {
    const std::string self = "control " + game_object().path();
    if (!target) return self + " has no target";
    const ClassInfo* info = world().registry().find(component);
    if (!info) return self + ": unknown component class \"" + component + "\"";
    const auto call = info->operations.find(operation);
    if (call == info->operations.end()) {
        return self + ": " + component + " has no operation \"" + operation + "\"";
    }
    Component* receiver = target->find_component(*info);
    if (!receiver) return self + ": " + target->path() + " has no " + component;
    call->second(*receiver);
    return "";
}

std::string press_control(World& world, std::string_view name) {
    GameObject* object = world.find(name);
    Button* button = object ? object->get_component<Button>() : nullptr;
    if (!button || !button->active_and_enabled()) {
        return "no active control named \"" + std::string(name) + "\"";
    }
    return button->press();
}

}  // namespace engine
