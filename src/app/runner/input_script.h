#pragma once

#include <filesystem>
#include <glm/vec2.hpp>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/input/virtual_pad.h"

namespace game {

// Timed input for tests and benchmarks, one command a line:
//   at 2.5 press button_back          press the control with that object name
//   at 3 key R                        a key goes down for one frame
//   at 4 axis Vertical 1 for 2.5      hold a virtual axis, then let it go to 0
//   at 5 tap 640 360                  a finger down and up at a screen position
//   at 6 hold 100 600 for 3           a finger kept down for 3 s
//   at 7 drag 100 600 300 600 for 0.5 a finger moved in a straight line, then lifted
//   at 8 pad connect                  plug in a virtual gamepad (SDL's virtual joystick)
//   at 9 pad axis LeftX -1 for 2      hold a stick or trigger (as the device reads), then centre it
//   at 10 pad button A                a pad button down for one frame
//   at 11 pad button A for 2          a pad button held for 2 s
//   at 12 pad disconnect              unplug it
// Blank lines are skipped; a word starting with '#' begins a comment that runs
// to the end of its line (a whole line, or after a command). Times are seconds of
// the run's unscaled clock, so a paused game still takes its input. A press
// due while an ad covers the screen waits, with the events after it, until
// the ad has gone, as a player closes the ad before tapping.
class InputScript {
public:
    struct Event {
        enum class Kind {
            Press,
            Key,
            Axis,
            AxisRelease,
            Tilt,
            TiltRelease,
            Finger,
            PadConnect,
            PadDisconnect,
            PadAxis,
            PadAxisRelease,
            PadButton,
            PadButtonRelease,
        } kind;
        double at;
        int line;
        std::string name;  // control or axis ("tilt" for the device's roll)
        engine::Key key{};
        float value = 0.0f;
        // A hold's end that a later hold of the same axis has taken over.
        bool superseded = false;
        // Fingers: from `from` to `to` over `duration` seconds, then lifted.
        glm::vec2 from{0.0f}, to{0.0f};
        double duration = 0.0;
        engine::PadAxis pad_axis{};
        engine::PadButton pad_button{};
    };

    // The script, or "FILE:LINE: what is wrong".
    static std::variant<InputScript, std::string> parse(const std::string& text,
                                                        const std::string& file_label);
    static std::variant<InputScript, std::string> load(const std::filesystem::path& file);

    // Applies every event due by `now`; empty, or "FILE:LINE: why it failed".
    std::string apply_due(engine::World& world, engine::Input& input, double now);
    bool finished() const { return next_ == events_.size() && fingers_.empty(); }

    // A phone screen takes ten fingers at once; a script wanting more is a mistake, and each
    // finger down costs work every frame.
    static constexpr std::size_t kMaxFingers = 10;

private:
    static std::string parse_pad(const std::vector<std::string>& words, Event event,
                                 std::vector<Event>& events);
    struct Finger {
        int id;
        Event event;
        bool lifted_next = false;  // a tap: down this frame, up the next
    };
    void move_fingers(engine::Input& input, double now);
    std::string apply_pad(const Event& event);

    std::string file_;
    std::vector<Finger> fingers_;  // touching the screen now
    int next_finger_id_ = 1000;    // clear of device finger ids
    std::vector<Event> events_;    // sorted by time, stable for equal times
    std::size_t next_ = 0;
    int waiting_line_ = 0;  // the press held back by an ad, once logged
    // The script's gamepad, made at its first connect; the buttons it let go
    // of after one frame.
    std::unique_ptr<engine::VirtualPad> pad_;
    std::vector<engine::PadButton> pad_taps_;
};

}  // namespace game
