#pragma once

#include <glm/vec4.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/class_registry.h"
#include "platform/core/component.h"

namespace engine {

// One more operation a control calls: `operation` of the `component` class
// on the `target` object, passing `argument` to an operation that takes one.
struct ButtonCall {
    Handle<GameObject> target;
    std::string component;
    std::string operation;
    CallArgument argument;
};

// Written as {"target": path, "component": class, "operation": name} with an
// optional "argument": a number or a flag.
template <>
struct FieldCodec<ButtonCall> {
    static std::string type_name() { return "operation call"; }
    static std::string check(const JsonValue& v, const FieldChecks& refs);
    static void assign(ButtonCall& call, const JsonValue& v, const FieldLinks& refs);
    static void read(const ButtonCall& call, JsonOut out);
};

// A user-interface control. Its object is named after what it does
// ("button_back"); pressing it calls the registered operation `operation` of
// the `component` class on the `target` object, then each of `also` in
// order. On a canvas, a finger presses it by going down on it and coming up
// still over it (UISystem).
class Button : public Component {
public:
    Handle<GameObject> target;
    std::string component;
    std::string operation;
    CallArgument argument;  // passed to an operation that takes an amount
    std::vector<ButtonCall> also;
    // Multiplies the colour of the object's image while a finger that went
    // down on the control is over it.
    glm::vec4 pressed_tint{0.75f, 0.75f, 0.75f, 1.0f};

    static void describe(ClassBuilder<Button>& c);

    // Empty on success, else why a call was not made (the calls that resolve
    // are made all the same).
    std::string press();
};

// Makes one call on behalf of the control `self` (for messages); empty when
// it was made, else why not.
std::string call_operation(World& world, const std::string& self, const ButtonCall& call);
// Makes each of `calls` in order (from a copy: a call may change the list),
// logging the ones that cannot be made.
void call_operations(World& world, const std::string& self, std::vector<ButtonCall> calls);

// Presses the active control named `name`; empty on success, else the reason.
std::string press_control(World& world, std::string_view name);

}  // namespace engine
