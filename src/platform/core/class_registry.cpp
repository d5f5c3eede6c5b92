/*
 * Looks up component classes and their fields, and checks and calls their named operations.
 * check_call() decides whether an operation exists and its argument fits, and make_call() asks it
 * before dispatching, so both follow one set of rules. The CallArgument codec carries an amount
 * between JSON and the variant those two take. The registry owns each ClassInfo in one list, while
 * the name and type maps hold plain pointers to the same objects.
 */
#include "platform/core/class_registry.h"

#include <cassert>

namespace engine {

// The result points into `fields`, so adding a field afterwards can invalidate it.
const FieldInfo* ClassInfo::field(std::string_view field_name) const {
    for (const FieldInfo& f : fields) {
        if (f.name == field_name) return &f;
    }
    return nullptr;
}

bool in_range(const JsonValue& value, const FieldRange& range) {
    if (!value.is_number()) return false;
    // NaN compares false both ways, so it falls outside.
    const double x = value.get<double>();
    return x >= range.min && x <= range.max;
}

std::string format_range(const FieldRange& range) {
    auto text = [](double x) {
        std::string t = std::to_string(x);
        // The decimal point stops the stripping, so 500.000000 becomes "500." and then "500",
        // keeping its own zeros.
        t.erase(t.find_last_not_of('0') + 1);
        if (t.back() == '.') t.pop_back();
        return t;
    };
    return text(range.min) + ".." + text(range.max);
}

std::string check_call(const ClassInfo& info, std::string_view operation,
                       const CallArgument& argument) {
    const std::string name = info.name + "." + std::string(operation);
    // Plain operations are looked up first, here and in make_call(), so a name present in both
    // maps counts as plain.
    if (info.operations.contains(operation)) {
        if (std::holds_alternative<std::monostate>(argument)) return "";
        return name + " takes no argument";
    }
    const auto found = info.argument_operations.find(operation);
    if (found == info.argument_operations.end()) {
        return info.name + " has no operation \"" + std::string(operation) + "\"";
    }
    // The held kind must match exactly: a bool is not converted for a float operation.
    const bool fits = found->second.argument == "float" ? std::holds_alternative<float>(argument)
                                                        : std::holds_alternative<bool>(argument);
    return fits ? "" : name + " takes a " + found->second.argument + " argument";
}

bool make_call(const ClassInfo& info, Component& receiver, std::string_view operation,
               const CallArgument& argument) {
    if (!check_call(info, operation, argument).empty()) return false;
    if (const auto plain = info.operations.find(operation); plain != info.operations.end()) {
        plain->second(receiver);
    } else {
        // check_call() has already found this entry and matched the argument's kind, so the
        // iterator needs no test against end().
        info.argument_operations.find(operation)->second.call(receiver, argument);
    }
    return true;
}

std::string FieldCodec<CallArgument>::check(const JsonValue& v, const FieldChecks&) {
    if (v.is_null() || v.is_boolean() || v.is_float()) return "";
    return "expected a number that fits a float, true or false";
}

void FieldCodec<CallArgument>::assign(CallArgument& a, const JsonValue& v, const FieldLinks&) {
    if (v.is_boolean()) {
        a = v.get<bool>();
    } else if (v.is_number()) {
        a = v.get<float>();
    } else {
        // Null replaces an earlier amount with none.
        a = std::monostate{};
    }
}

void FieldCodec<CallArgument>::read(const CallArgument& a, JsonOut out) {
    if (const float* f = std::get_if<float>(&a)) {
        out.set_float(*f);
    } else if (const bool* b = std::get_if<bool>(&a)) {
        out.set_bool(*b);
    } else {
        out.set_null();
    }
}

const ClassInfo* ClassRegistry::find(std::string_view name) const {
    const auto it = by_name_.find(name);
    return it == by_name_.end() ? nullptr : it->second;
}

const ClassInfo* ClassRegistry::find(std::type_index type) const {
    const auto it = by_type_.find(type);
    return it == by_type_.end() ? nullptr : it->second;
}

void ClassRegistry::insert(std::unique_ptr<ClassInfo> info) {
    assert(!find(info->name) && "a component class registers once");
    // The maps take their pointers before the move below empties `info`; the object itself stays
    // put when the list grows.
    by_name_.emplace(info->name, info.get());
    by_type_.emplace(info->type, info.get());
    classes_.push_back(std::move(info));
}

}  // namespace engine
