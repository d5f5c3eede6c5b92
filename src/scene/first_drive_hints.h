#pragma once

#include <string>
#include <vector>

#include "platform/core/class_registry.h"
#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/ui/ui_layout.h"

namespace game {

// Short hints on the first drives, one at a time: each of `hints` (an object
// named "hint_<name>", drawn beside what it points at) shows for `seconds`
// of game time, or until a tap lands on it, after `gap` seconds of driving,
// and is then remembered as "hint_seen_<name>" = 1 in the saved progress, so
// it never shows again. A hint waits, hidden, while the driving controls are
// hidden (the garage, on foot, game over), the game is paused or held by an
// ad, or any of `covers` is up.
class first_drive_hints : public engine::Component {
public:
    std::vector<engine::Handle<engine::GameObject>> hints;   // in the order they show
    engine::Handle<engine::GameObject> drive_controls;       // shown while the car is driven
    std::vector<engine::Handle<engine::GameObject>> covers;  // screens a hint never shows over
    float seconds = 4.0f;  // [Units: s] [Limit: > 0] how long a hint stays
    float gap = 1.0f;      // [Units: s] [Limit: >= 0] driving before each hint

    static constexpr const char* kSeenPrefix = "hint_seen_";
    // The saved key of the hint object named `object_name` ("hint_steer").
    static std::string seen_key(const std::string& object_name);

    static void describe(engine::ClassBuilder<first_drive_hints>& c);
    void start();
    void update();

private:
    // The first hint not seen yet; -1 once every one has been.
    int next_unseen() const;
    bool can_show() const;
    bool tapped(const engine::GameObject& hint);
    void hide_all();

    int current_ = -1;  // the hint being shown, or waited for
    bool announced_ = false;
    float waited_ = 0.0f;
    float shown_for_ = 0.0f;
    bool finished_ = false;
    // Each hint's saved key and log line, made once: a frame showing a hint allocates nothing.
    std::vector<std::string> keys_, announcements_;
    std::vector<engine::UiElement> layout_;
};

}  // namespace game
