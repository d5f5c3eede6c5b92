#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <variant>
#include <vector>

#include "platform/core/field_codec.h"
#include "platform/core/game_object.h"
#include "platform/core/string_hash.h"

namespace engine {

// A field of a component class as scene files and state dumps see it.
struct FieldInfo {
    std::string name;
    std::string type_name;  // for messages: "float", "reference to money", ...
    // Empty when the value fits the field, else what was wrong.
    std::function<std::string(const JsonValue&, const FieldChecks&)> check;
    std::function<void(Component&, const JsonValue&, const FieldLinks&)> assign;
    std::function<void(const Component&, JsonOut)> read;
    // The value names templates (a name or a list of names) that the
    // component instantiates; the loader follows these to refuse a template
    // that ends up instantiating itself.
    bool names_templates = false;
};

// The range a counted field accepts, both ends included.
struct FieldRange {
    double min;
    double max;
};

// Whether a number value lies in `range`; false for a non-number.
bool in_range(const JsonValue& value, const FieldRange& range);
// "0..500"
std::string format_range(const FieldRange& range);

// A class-wide value, shown in state dumps.
struct ClassValueInfo {
    std::string name;
    std::function<void(JsonOut)> read;
};

// Three fields of a control that together name an operation to call: the
// target object, the component class on it and the operation of that class,
// with a fourth for the amount passed to an operation that takes one.
// Scene files are refused when they do not resolve or the amount does not fit.
// With `list_field` set, each item of that list field holds them.
struct BindingInfo {
    std::string target_field;
    std::string component_field;
    std::string operation_field;
    std::string list_field;
    std::string argument_field = "argument";
};

// The amount a control passes with its call: none, a number or a flag.
using CallArgument = std::variant<std::monostate, float, bool>;

// An operation that takes one amount; `argument` says which kind.
struct ArgumentOperation {
    std::string argument;  // "float" or "bool"
    std::function<void(Component&, const CallArgument&)> call;
};

// Everything the engine knows of one component class by name.
struct ClassInfo {
    std::string name;
    std::type_index type = typeid(void);
    std::function<Component&(GameObject&)> create;
    std::vector<FieldInfo> fields;
    std::vector<ClassValueInfo> class_values;
    std::map<std::string, std::function<void(Component&)>, std::less<>> operations;
    std::map<std::string, ArgumentOperation, std::less<>> argument_operations;
    std::vector<BindingInfo> bindings;

    const FieldInfo* field(std::string_view field_name) const;
};

template <class T>
class ClassBuilder {
public:
    explicit ClassBuilder(ClassInfo& info) : info_(info) {}

    template <class V>
    ClassBuilder& field(std::string name, V T::*member) {
        using Codec = FieldCodec<V>;
        info_.fields.push_back(FieldInfo{
            std::move(name),
            Codec::type_name(),
            [](const JsonValue& value, const FieldChecks& refs) {
                return Codec::check(value, refs);
            },
            [member](Component& c, const JsonValue& value, const FieldLinks& refs) {
                Codec::assign(static_cast<T&>(c).*member, value, refs);
            },
            [member](const Component& c, JsonOut out) {
                Codec::read(static_cast<const T&>(c).*member, out);
            },
        });
        return *this;
    }

    // A field naming templates this component instantiates.
    template <class V>
    requires std::is_same_v<V, std::string> || std::is_same_v<V, std::vector<std::string>>
        ClassBuilder& template_field(std::string name, V T::*member) {
        field(std::move(name), member);
        info_.fields.back().names_templates = true;
        return *this;
    }

    // A number field limited to `range`: a count read from a file must not
    // ask for more than the game can hold (nor infinity or NaN).
    template <class V>
    requires std::is_arithmetic_v<V> ClassBuilder& field(std::string name, V T::*member,
                                                         FieldRange range) {
        field(std::move(name), member);
        FieldInfo& info = info_.fields.back();
        info.type_name += " in " + format_range(range);
        info.check = [plain = std::move(info.check), range](const JsonValue& value,
                                                            const FieldChecks& refs) {
            std::string problem = plain(value, refs);
            // A number too big for a float is out of the range too, which says more.
            const bool number = std::is_floating_point_v<V> && value.is_number();
            if ((problem.empty() || number) && !in_range(value, range)) {
                problem = "out of range " + format_range(range);
            }
            return problem;
        };
        return *this;
    }

    template <class V>
    ClassBuilder& class_value(std::string name, V* value) {
        info_.class_values.push_back(ClassValueInfo{
            std::move(name), [value](JsonOut out) { FieldCodec<V>::read(*value, out); }});
        return *this;
    }

    ClassBuilder& operation(std::string name, void (T::*member)()) {
        info_.operations.emplace(std::move(name),
                                 [member](Component& c) { (static_cast<T&>(c).*member)(); });
        return *this;
    }

    ClassBuilder& operation(std::string name, void (T::*member)(float)) {
        info_.argument_operations.emplace(
            std::move(name),
            ArgumentOperation{"float", [member](Component& c, const CallArgument& a) {
                                  (static_cast<T&>(c).*member)(std::get<float>(a));
                              }});
        return *this;
    }

    ClassBuilder& operation(std::string name, void (T::*member)(bool)) {
        info_.argument_operations.emplace(
            std::move(name),
            ArgumentOperation{"bool", [member](Component& c, const CallArgument& a) {
                                  (static_cast<T&>(c).*member)(std::get<bool>(a));
                              }});
        return *this;
    }

    ClassBuilder& binding(std::string target_field, std::string component_field,
                          std::string operation_field) {
        info_.bindings.push_back(BindingInfo{std::move(target_field), std::move(component_field),
                                             std::move(operation_field), "", "argument"});
        return *this;
    }

    // A list field whose items each name an operation to call.
    ClassBuilder& binding_list(std::string list_field, std::string target_key,
                               std::string component_key, std::string operation_key) {
        info_.bindings.push_back(BindingInfo{std::move(target_key), std::move(component_key),
                                             std::move(operation_key), std::move(list_field),
                                             "argument"});
        return *this;
    }

private:
    ClassInfo& info_;
};

// Empty when `argument` fits what `operation` of `info` takes (nothing for a
// plain operation), else why not; also refuses an unknown operation.
std::string check_call(const ClassInfo& info, std::string_view operation,
                       const CallArgument& argument);
// Calls it; false when check_call would refuse it.
bool make_call(const ClassInfo& info, Component& receiver, std::string_view operation,
               const CallArgument& argument);

template <>
struct FieldCodec<CallArgument> {
    static std::string type_name() { return "number or bool"; }
    static std::string check(const JsonValue& v, const FieldChecks&);
    static void assign(CallArgument& a, const JsonValue& v, const FieldLinks&);
    static void read(const CallArgument& a, JsonOut out);
};

// Component classes by name. Each class registers once, through a static
// `describe(ClassBuilder<T>&)` listing its fields, class-wide values and the
// operations user-interface controls may call.
class ClassRegistry {
public:
    template <class T>
    void add(std::string name) {
        auto info = std::make_unique<ClassInfo>();
        info->name = std::move(name);
        info->type = typeid(T);
        info->create = [](GameObject& object) -> Component& { return object.add_component<T>(); };
        if constexpr (requires(ClassBuilder<T> & b) { T::describe(b); }) {
            ClassBuilder<T> builder(*info);
            T::describe(builder);
        }
        insert(std::move(info));
    }

    const ClassInfo* find(std::string_view name) const;
    const ClassInfo* find(std::type_index type) const;
    const std::vector<std::unique_ptr<ClassInfo>>& classes() const { return classes_; }

private:
    void insert(std::unique_ptr<ClassInfo> info);

    // Hashed: every component a scene builds looks its class up by name and by type.
    std::vector<std::unique_ptr<ClassInfo>> classes_;
    StringMap<const ClassInfo*> by_name_;
    std::unordered_map<std::type_index, const ClassInfo*> by_type_;
};

}  // namespace engine
