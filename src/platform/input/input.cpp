#include "platform/input/input.h"

#include <algorithm>
#include <array>
#include <utility>

namespace engine {

std::optional<Key> Input::key_from_name(std::string_view name) {
    static constexpr std::array<std::pair<std::string_view, Key>, 12> kNames{{
        {"Up", Key::Up},
        {"Down", Key::Down},
        {"Left", Key::Left},
        {"Right", Key::Right},
        {"W", Key::W},
        {"A", Key::A},
        {"S", Key::S},
        {"D", Key::D},
        {"Space", Key::Space},
        {"Shift", Key::Shift},
        {"R", Key::R},
        {"Escape", Key::Escape},
    }};
    for (const auto& [key_name, key] : kNames) {
        if (key_name == name) return key;
    }
    return std::nullopt;
}

float Input::axis(std::string_view name) const {
    const auto found = axes_.find(name);
    return found == axes_.end() ? 0.0f : found->second;
}

void Input::set_axis(std::string_view name, float value) {
    const float clamped = std::clamp(value, -1.0f, 1.0f);
    if (auto found = axes_.find(name); found != axes_.end()) {
        found->second = clamped;
    } else {
        axes_.emplace(std::string(name), clamped);
    }
}

void Input::press_key(Key k) {
    if (held_.insert(k).second) pressed_.insert(k);
}

}  // namespace engine
