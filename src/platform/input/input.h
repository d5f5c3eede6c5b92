#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace engine {

enum class Key { Up, Down, Left, Right, W, A, S, D, Space, Shift, R, Escape };

// Named virtual axes ("Horizontal", "Vertical") and keys, fed by the devices
// or a replay script and read by components during the frame.
class Input {
public:
    static std::optional<Key> key_from_name(std::string_view name);

    // [Limit: -1..1]; 0 for an axis nothing has set.
    float axis(std::string_view name) const;
    void set_axis(std::string_view name, float value);

    bool key(Key k) const { return held_.contains(k); }
    // Went down during this frame.
    bool key_down(Key k) const { return pressed_.contains(k); }
    void press_key(Key k);
    void release_key(Key k) { held_.erase(k); }

    // Called before a frame's input arrives: forgets last frame's key presses.
    void begin_frame() { pressed_.clear(); }

private:
    std::map<std::string, float, std::less<>> axes_;
    std::set<Key> held_;
    std::set<Key> pressed_;
};

}  // namespace engine
