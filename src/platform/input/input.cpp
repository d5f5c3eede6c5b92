/*
 * Keeps two kinds of state: what is held or set, which lasts until changed, and what went down
 * this frame, which begin_frame clears. Devices and scripts therefore write after begin_frame and
 * components read after that. Pointers live in one list from their down to the begin_frame that
 * follows their up.
 */
#include "platform/input/input.h"

#include <algorithm>
#include <array>
#include <utility>

namespace engine {

std::optional<Key> Input::key_from_name(std::string_view name) {
    static constexpr std::array<std::pair<std::string_view, Key>, 13> kNames{{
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
        {"F3", Key::F3},
    }};
    for (const auto& [key_name, key] : kNames) {
        if (key_name == name) return key;
    }
    return std::nullopt;
}

bool Input::is_axis_name(std::string_view name) {
    return name == "Horizontal" || name == "Vertical";
}

float Input::axis(std::string_view name) const {
    // The map's std::less<> compares string_views directly, so a lookup builds no std::string;
    // only the first set of a name does.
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

bool Input::button(std::string_view name) const {
    const auto found = buttons_.find(name);
    return found != buttons_.end() && found->second;
}

bool Input::button_down(std::string_view name) const { return buttons_down_.contains(name); }

void Input::set_button(std::string_view name, bool held) {
    auto found = buttons_.find(name);
    if (found == buttons_.end()) found = buttons_.emplace(std::string(name), false).first;
    // Tested against the old state, before it is overwritten. Letting go in the same frame leaves
    // the press recorded, so a quick tap is still seen.
    if (held && !found->second) buttons_down_.emplace(name);
    found->second = held;
}

// Skips released pointers, so an id that comes up and goes down again within a frame gets a new
// entry beside the old one. The result points into the vector: pointer_down and begin_frame can
// invalidate it.
Pointer* Input::pointer(int id) {
    for (Pointer& p : pointers_) {
        if (p.id == id && !p.released) return &p;
    }
    return nullptr;
}

void Input::pointer_down(int id, glm::vec2 position) {
    if (Pointer* existing = pointer(id)) {
        // A down without an up (a lost event): treat it as a move.
        existing->position = position;
        return;
    }
    pointers_.push_back(Pointer{id, position, position, true, false, nullptr});
}

void Input::pointer_move(int id, glm::vec2 position) {
    // An id that is not down is ignored, so a mouse moving with no button held creates no pointer.
    if (Pointer* p = pointer(id)) p->position = position;
}

void Input::pointer_up(int id, glm::vec2 position) {
    if (Pointer* p = pointer(id)) {
        p->position = position;
        p->released = true;
    }
}

void Input::begin_frame() {
    pressed_.clear();
    buttons_down_.clear();
    std::erase_if(pointers_, [](const Pointer& p) { return p.released; });
    for (Pointer& p : pointers_) p.pressed = false;
}

void Input::press_key(Key k) {
    // insert reports true only for a key that was not held yet, so repeated downs are no new
    // press.
    if (held_.insert(k).second) pressed_.insert(k);
}

}  // namespace engine
