/*
 * Converts operation calls between JSON and ButtonCall, and makes them when a control is pressed.
 * assign reads the strings without testing them, so check has to accept a value first. A press
 * runs from press_control through Button::press to call_operation, which looks up the class,
 * operation and receiver by name at that moment. Problems come back as text, empty meaning
 * success, except in call_operations, which logs them.
 */
#include "platform/ui/button.h"

#include "platform/core/json_text.h"
#include "platform/core/log.h"
#include "platform/core/world.h"

namespace engine {

std::string FieldCodec<ButtonCall>::check(const JsonValue& v, const FieldChecks& refs) {
    if (!v.is_object()) return "expected {\"target\", \"component\", \"operation\"}";
    // Refusing unknown keys turns a misspelt "argment" into an error instead of a call made
    // without its argument.
    for (const auto& [key, value] : v.members()) {
        if (key != "target" && key != "component" && key != "operation" && key != "argument") {
            return "unknown key \"" + std::string(key) + "\"";
        }
    }
    if (!v.find_or_null("component").is_string() || !v.find_or_null("operation").is_string()) {
        return "expected \"component\" and \"operation\" strings";
    }
    if (std::string problem = FieldCodec<CallArgument>::check(v.find_or_null("argument"), refs);
        !problem.empty()) {
        return "argument: " + problem;
    }
    return FieldCodec<Handle<GameObject>>::check(v.find_or_null("target"), refs);
}

void FieldCodec<ButtonCall>::assign(ButtonCall& call, const JsonValue& v, const FieldLinks& refs) {
    FieldCodec<Handle<GameObject>>::assign(call.target, v.find_or_null("target"), refs);
    call.component = v.find_or_null("component").string();
    call.operation = v.find_or_null("operation").string();
    FieldCodec<CallArgument>::assign(call.argument, v.find_or_null("argument"), refs);
}

void FieldCodec<ButtonCall>::read(const ButtonCall& call, JsonOut out) {
    out.set_empty_object();
    FieldCodec<Handle<GameObject>>::read(call.target, out.member("target"));
    out.member("component").set_string(call.component);
    out.member("operation").set_string(call.operation);
    FieldCodec<CallArgument>::read(call.argument, out.member("argument"));
}

void Button::describe(ClassBuilder<Button>& c) {
    c.field("target", &Button::target)
        .field("component", &Button::component)
        .field("operation", &Button::operation)
        .field("argument", &Button::argument)
        .field("also", &Button::also)
        .field("pressed_tint", &Button::pressed_tint)
        .binding("target", "component", "operation")
        .binding_list("also", "target", "component", "operation");
}

std::string call_operation(World& world, const std::string& self, const ButtonCall& call) {
    if (!call.target) return self + " has no target";
    const ClassInfo* info = world.registry().find(call.component);
    if (!info) return self + ": unknown component class \"" + call.component + "\"";
    // The operation and argument are checked against the class before the receiver is looked up,
    // so make_call is reached only with a call that passed and a component that exists.
    if (std::string problem = check_call(*info, call.operation, call.argument); !problem.empty()) {
        return self + ": " + problem;
    }
    Component* receiver = call.target->find_component(*info);
    if (!receiver) return self + ": " + call.target->path() + " has no " + call.component;
    make_call(*info, *receiver, call.operation, call.argument);
    return "";
}

void call_operations(World& world, const std::string& self, std::vector<ButtonCall> calls) {
    for (const ButtonCall& call : calls) {
        // A call that fails is logged and the loop goes on, so one bad entry does not hold back
        // those after it.
        if (std::string problem = call_operation(world, self, call); !problem.empty()) {
            log::write(problem);
        }
    }
}

std::string Button::press() {
    // Built before any call runs, so every message of this press carries the path the control had
    // when it was pressed.
    const std::string self = "control " + game_object().path();
    // Runs before the list is copied, so a change this call makes to `also` still counts for this
    // press.
    std::string problem = call_operation(world(), self, {target, component, operation, argument});
    // Copied: a call may change this control's list.
    const std::vector<ButtonCall> more = also;
    for (const ButtonCall& call : more) {
        std::string later = call_operation(world(), self, call);
        // Keeps the first problem only: if the main call works and the second and third extra
        // calls fail, the second one's message is returned.
        if (problem.empty()) problem = std::move(later);
    }
    return problem;
}

std::string press_control(World& world, std::string_view name) {
    GameObject* object = world.find(name);
    Button* button = object ? object->get_component<Button>() : nullptr;
    // A missing object, an object without a Button and an inactive or disabled Button all give the
    // same message.
    if (!button || !button->active_and_enabled()) {
        return "no active control named \"" + clip_text(name) + "\"";
    }
    return button->press();
}

}  // namespace engine
