#pragma once

#include <cstring>
#include <type_traits>

namespace engine {

// Whether a field differs from the value physics last applied. Compared bit
// for bit: a NaN from bad content then counts as unchanged instead of being
// applied again at every step.
template <class T>
requires std::is_trivially_copyable_v<T>
bool changed_since(const T& now, const T& applied) {
    return std::memcmp(&now, &applied, sizeof(T)) != 0;
}

}  // namespace engine
