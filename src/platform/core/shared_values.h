#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

// The class-wide values through which components pass state to each other
// (a relay, balances, levels, request flags). Each one is registered once,
// right after its definition, and remembers the value that definition gave
// it; a reset writes those values back. Every value belongs to one group, so
// a caller may start over only part of them and keep the rest.
//
// Registration runs while statics are initialised, in whatever order the
// linker put the translation units: the list is a function-local static, so
// the first registration creates it. A value whose definition the linker
// dropped is used by nobody, so missing from the list costs nothing.
class SharedValues {
public:
    struct Entry {
        std::string name;   // "class::value", for messages and tests
        std::string group;  // who starts it over
        std::function<void()> reset;
    };

    static void add(Entry entry);
    // Every registered value back to its starting value, in registration order.
    static void reset_all();
    // Only the values of `group`.
    static void reset_group(std::string_view group);
    static const std::vector<Entry>& entries();
};

// Registers `value` with its current value as the starting one. Define it
// after the value in the same file: statics of one file are initialised in
// the order they are defined, so the value's own definition has run.
//
//   float car_live::health = car_live::kFullLife;
//   const engine::SharedValue health_value(car_live::health, "car_live::health", "progress");
class SharedValue {
public:
    template <class V>
    SharedValue(V& value, std::string name, std::string group) {
        SharedValues::add(
            {std::move(name), std::move(group), [&value, start = value] { value = start; }});
    }
};

}  // namespace engine
