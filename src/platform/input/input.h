#pragma once

#include <glm/vec2.hpp>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class Key { Up, Down, Left, Right, W, A, S, D, Space, Shift, R, Escape, F3 };

// A finger on the screen, or the mouse while its left button is down.
// Positions are screen pixels from the top-left corner, y down.
struct Pointer {
    int id = 0;  // finger id; the mouse is kMouse
    glm::vec2 position{0.0f};
    glm::vec2 start{0.0f};  // where it went down
    bool pressed = false;   // went down this frame
    bool released = false;  // came up this frame (still listed this frame)
    // Claimed by the first consumer that took its press (a control, the
    // joystick), so nothing underneath reacts to the same finger.
    const void* owner = nullptr;
};

// Named virtual axes ("Horizontal", "Vertical"), virtual buttons ("Jump"),
// keys and pointers, fed by the devices or a replay script and read by
// components during the frame.
class Input {
public:
    static constexpr int kMouse = -1;

    static std::optional<Key> key_from_name(std::string_view name);
    // The virtual axes the game reads ("Horizontal", "Vertical").
    static bool is_axis_name(std::string_view name);

    // [Limit: -1..1]; 0 for an axis nothing has set.
    float axis(std::string_view name) const;
    void set_axis(std::string_view name, float value);

    bool key(Key k) const { return held_.contains(k); }
    // Went down during this frame.
    bool key_down(Key k) const { return pressed_.contains(k); }
    void press_key(Key k);
    void release_key(Key k) { held_.erase(k); }

    // Virtual buttons held by on-screen controls, keys or scripts.
    bool button(std::string_view name) const;
    bool button_down(std::string_view name) const;
    void set_button(std::string_view name, bool held);

    void pointer_down(int id, glm::vec2 position);
    void pointer_move(int id, glm::vec2 position);
    void pointer_up(int id, glm::vec2 position);
    const std::vector<Pointer>& pointers() const { return pointers_; }
    std::vector<Pointer>& pointers() { return pointers_; }
    Pointer* pointer(int id);

    // The device's roll [Units: deg]: turned clockwise as the player faces the
    // screen is positive. 0 on a device without a sensor (a script sets it).
    float tilt() const { return tilt_; }
    void set_tilt(float degrees) { tilt_ = degrees; }

    // Called before a frame's input arrives: forgets last frame's presses and
    // the pointers that came up.
    void begin_frame();

private:
    std::map<std::string, bool, std::less<>> buttons_;
    std::set<std::string, std::less<>> buttons_down_;
    std::vector<Pointer> pointers_;
    std::map<std::string, float, std::less<>> axes_;
    std::set<Key> held_;
    std::set<Key> pressed_;
    float tilt_ = 0.0f;
};

}  // namespace engine
