/*
 * Reads a text script of timed input and plays it into a running game. parse() turns each line
 * into one or two events, a hold becoming a start and a later release, sorts them by time and
 * marks the releases that a newer hold has overtaken. apply_due() is then called with a rising
 * clock: it first moves on the fingers and pad taps left from earlier calls, then applies the
 * events that have come due, keeping its place in next_. Errors travel as text, and an empty
 * string means success.
 */
#include "app/runner/input_script.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <sstream>
#include <unordered_map>

#include "platform/ads/ad_networks.h"
#include "platform/core/json_input.h"
#include "platform/core/log.h"
#include "platform/os/read_file.h"
#include "platform/ui/button.h"

namespace game {
namespace {

// A script is typed by hand or written by a test; megabytes of it are a mistake.
constexpr std::size_t kMaxScriptBytes = std::size_t{4} << 20;

// Accepts a word only if the whole of it is a finite number: "1.5s" fails for its tail, while
// "inf" and "nan" are parsed and then turned down. The last test matters to callers, whose range
// checks a NaN would slip through. After a false result `out` may still have been written, as with
// "1.5s", so it must not be used.
bool to_number(const std::string& word, double& out) {
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), out);
    return error == std::errc() && end == word.data() + word.size() && std::isfinite(out);
}

// A held input: `event` now, and `release` (0 and let go) `duration` later.
void push_held(std::vector<InputScript::Event>& events, const InputScript::Event& event,
               InputScript::Event::Kind release, double duration) {
    // Starting from a copy keeps the line, the name and the pad fields, by which the release is
    // later matched to its hold. "at 2 axis Horizontal 1 for 3" gives an Axis event of value 1 at
    // 2 and an AxisRelease of value 0 at 5.
    InputScript::Event after = event;
    after.kind = release;
    after.at = event.at + duration;
    after.value = 0.0f;
    events.push_back(event);
    events.push_back(after);
}

}  // namespace

// pad connect | pad disconnect | pad axis NAME VALUE for SECONDS |
// pad button NAME [for SECONDS]: adds its events to `events`, or says what is wrong.
std::string InputScript::parse_pad(const std::vector<std::string>& words, Event event,
                                   std::vector<Event>& events) {
    // The caller must have checked that there are at least four words. `event` arrives as a copy
    // with its time and line filled in, and nothing is added to `events` when a message is
    // returned.
    const std::string& what = words[3];
    // With a word too many, as in "pad connect now", neither this nor a later branch matches and
    // the general message at the end is returned.
    if ((what == "connect" || what == "disconnect") && words.size() == 4) {
        event.kind = what == "connect" ? Event::Kind::PadConnect : Event::Kind::PadDisconnect;
        events.push_back(event);
        return "";
    }
    if (what == "axis") {
        double value;
        double duration;
        // The count is tested before words[4] is touched, so a bare "pad axis" gets the message
        // below and reads nothing past the end.
        const auto axis = words.size() > 4 ? engine::pad_axis_from_name(words[4]) : std::nullopt;
        if (!axis)
            return "expected \"pad axis LeftX|LeftY|RightX|RightY|TriggerLeft|TriggerRight\"";
        // The count must stay first in this chain, because the tests after it read words 5, 6 and
        // 7.
        if (words.size() != 8 || words[6] != "for" || !to_number(words[5], value) || value < -1 ||
            value > 1 || !to_number(words[7], duration) || duration < 0) {
            return "expected \"pad axis NAME VALUE for SECONDS\", VALUE from -1 to 1";
        }
        event.kind = Event::Kind::PadAxis;
        event.pad_axis = *axis;
        event.value = static_cast<float>(value);
        push_held(events, event, Event::Kind::PadAxisRelease, duration);
        return "";
    }
    if (what == "button") {
        const auto button =
            words.size() > 4 ? engine::pad_button_from_name(words[4]) : std::nullopt;
        if (!button) {
            return words.size() > 4
                       ? "unknown pad button \"" + engine::clip_text(words[4], 40) + "\""
                       : "expected \"pad button NAME [for SECONDS]\"";
        }
        double duration = 0.0;
        const bool held = words.size() == 7 && words[5] == "for" && to_number(words[6], duration) &&
                          duration >= 0;
        if (words.size() != 5 && !held) return "expected \"pad button NAME [for SECONDS]\"";
        event.kind = Event::Kind::PadButton;
        event.pad_button = *button;
        // A press without "for" keeps a duration of 0, which tells apply_pad to let the button up
        // at the next call of apply_due.
        event.duration = duration;
        if (held) {
            push_held(events, event, Event::Kind::PadButtonRelease, duration);
        } else {
            events.push_back(event);
        }
        return "";
    }
    return "expected \"pad connect\", \"pad disconnect\", \"pad axis ...\" or \"pad button ...\"";
}

// Stops at the first bad line and returns its message, prefixed with the label and line number, in
// place of a script. Branches that add their own events end in `continue`; the others fill in
// `event` and leave it to the push at the bottom of the loop.
std::variant<InputScript, std::string> InputScript::parse(const std::string& text,
                                                          const std::string& file_label) {
    InputScript script;
    script.file_ = file_label;
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        // Counted before blank and comment lines are skipped, so the number matches what an editor
        // shows. It also serves as the identity of a hold further down, which works because one
        // line makes at most one hold.
        ++number;
        std::istringstream in(line);
        // A word that starts with '#' begins a comment to the end of the line.
        std::vector<std::string> words;
        // "at 1 press Go # note" yields four words, while "Go#1" stays a single word because its
        // '#' is not at the start.
        for (std::string word; in >> word && !word.starts_with('#');) words.push_back(word);
        if (words.empty()) continue;

        const std::string where = file_label + ":" + std::to_string(number) + ": ";
        double at;
        if (words.size() < 3 || words[0] != "at" || !to_number(words[1], at) || at < 0) {
            return where + "expected \"at SECONDS COMMAND ...\"";
        }
        const std::string& command = words[2];
        // The kind starts as Press, so the press branch has only the name to add.
        Event event{Event::Kind::Press, at, number, "", {}, 0.0f};
        // Words are split at white space, so a control whose name contains a space makes five
        // words and ends as an unknown command.
        if (command == "press" && words.size() == 4) {
            event.name = words[3];
        } else if (command == "key" && words.size() == 4) {
            const auto key = engine::Input::key_from_name(words[3]);
            if (!key) return where + "unknown key \"" + engine::clip_text(words[3]) + "\"";
            event.kind = Event::Kind::Key;
            event.key = *key;
        } else if (command == "axis" && words.size() == 7 && words[5] == "for") {
            double value;
            double duration;
            if (!to_number(words[4], value) || value < -1 || value > 1) {
                return where + "an axis value must be a number from -1 to 1";
            }
            if (!to_number(words[6], duration) || duration < 0) {
                return where + "an axis hold needs a duration in seconds >= 0";
            }
            // The game reads only these: another name would move nothing, silently.
            if (!engine::Input::is_axis_name(words[3])) {
                return where + "unknown axis \"" + engine::clip_text(words[3]) +
                       "\" (the axes are Horizontal and Vertical)";
            }
            event.kind = Event::Kind::Axis;
            event.name = words[3];
            event.value = static_cast<float>(value);
            // Both events of the hold are added here; falling through to the push at the bottom
            // would add the start a second time.
            push_held(script.events_, event, Event::Kind::AxisRelease, duration);
            continue;
        } else if (command == "tilt" && (words.size() == 4 || words.size() == 6)) {
            // tilt DEGREES [for SECONDS]: the device's roll, back to 0 after a hold
            double degrees;
            double duration = 0.0;
            if (!to_number(words[3], degrees) || degrees < -180 || degrees > 180) {
                return where + "a tilt is a number of degrees from -180 to 180";
            }
            if (words.size() == 6 &&
                (words[4] != "for" || !to_number(words[5], duration) || duration < 0)) {
                return where + "expected \"tilt DEGREES for SECONDS\"";
            }
            event.kind = Event::Kind::Tilt;
            // The tilt shares the map of holders below with the axes under this name. It cannot
            // collide with one, since axis names have passed is_axis_name.
            event.name = "tilt";
            event.value = static_cast<float>(degrees);
            // Without "for" there is no release, and the roll stays as set until a later tilt
            // event changes it.
            if (words.size() == 6) {
                push_held(script.events_, event, Event::Kind::TiltRelease, duration);
                continue;
            }
        } else if (command == "tap" || command == "hold" || command == "drag") {
            // tap X Y | hold X Y for D | drag X1 Y1 X2 Y2 for D
            const std::size_t coordinates = command == "drag" ? 4 : 2;
            // The command line is 5 words long for a tap, 7 for a hold and 9 for a drag.
            const std::size_t expected = 3 + coordinates + (command == "tap" ? 0 : 2);
            std::vector<double> numbers;
            // Stops at the end of the line or at the first word that is no number. Either way too
            // few numbers are collected and the shape test below turns the line down.
            for (std::size_t i = 3; i < 3 + coordinates && i < words.size(); ++i) {
                double n;
                if (!to_number(words[i], n)) break;
                numbers.push_back(n);
            }
            double duration = 0.0;
            const bool timed = command != "tap";
            // The word count comes first so that the two reads counted back from `expected` stay
            // inside the line.
            const bool shaped =
                words.size() == expected && numbers.size() == coordinates &&
                (!timed || (words[expected - 2] == "for" &&
                            to_number(words[expected - 1], duration) && duration >= 0));
            if (!shaped) {
                return where + (command == "tap"    ? "expected \"tap X Y\""
                                : command == "hold" ? "expected \"hold X Y for SECONDS\""
                                                    : "expected \"drag X1 Y1 X2 Y2 for SECONDS\"");
            }
            event.kind = Event::Kind::Finger;
            event.from = {numbers[0], numbers[1]};
            // A tap or hold ends where it began, which lets move_fingers treat the three gestures
            // alike.
            event.to = command == "drag" ? glm::vec2(numbers[2], numbers[3]) : event.from;
            event.duration = duration;
        } else if (command == "pad" && words.size() >= 4) {
            if (std::string problem = parse_pad(words, event, script.events_); !problem.empty()) {
                return where + problem;
            }
            continue;
        } else {
            // A known command with the wrong number of words also ends here, unless its branch
            // does its own counting.
            return where + "unknown command \"" + engine::clip_text(line, 80) + "\"";
        }
        script.events_.push_back(event);
    }
    // Events of equal time must keep the order of the file. If one hold ends at 5 and the next
    // line starts another on the same axis at 5, the release comes first and the new value stands;
    // the other way round the axis would drop to 0.
    std::stable_sort(script.events_.begin(), script.events_.end(),
                     [](const Event& a, const Event& b) { return a.at < b.at; });
    // A hold lets go of its axis only while it is still the axis's latest
    // hold: a script overlapping two holds means the second to win.
    std::unordered_map<std::string, int> holder;
    for (Event& event : script.events_) {
        using Kind = Event::Kind;
        if (event.kind == Kind::Axis || event.kind == Kind::Tilt) holder[event.name] = event.line;
        if (event.kind == Kind::AxisRelease || event.kind == Kind::TiltRelease)
            event.superseded = holder[event.name] != event.line;
    }
    return script;
}

// The path doubles as the label, so messages from parsing and from playing both begin with the
// file they concern.
std::variant<InputScript, std::string> InputScript::load(const std::filesystem::path& file) {
    const engine::FileRead read = engine::read_file(file, kMaxScriptBytes);
    if (read.status != engine::FileRead::Status::kOk) {
        return file.string() + ": cannot read the input script (" + read.error + ")";
    }
    return parse(read.text, file.string());
}

// Moves each finger that is down to its place at `now`, or lifts it at its end point and drops it
// from the list. It works on fingers pressed in earlier calls, as apply_due runs it before
// pressing new ones.
void InputScript::move_fingers(engine::Input& input, double now) {
    std::erase_if(fingers_, [&](Finger& finger) {
        const Event& e = finger.event;
        const double end = e.at + e.duration;
        // The small margin keeps a rounding error in the summed frame times from holding a finger
        // down one frame too long.
        if (finger.lifted_next || now >= end - 1e-9) {
            input.pointer_up(finger.id, e.to);
            return true;
        }
        // The place depends on the clock and not on the number of frames. A drag from x 100 to 300
        // that starts at 1 and lasts 2 seconds has t = 0.25 at 1.5, so x is 150. The test of the
        // duration keeps the division away from zero.
        const float t = e.duration > 0 ? static_cast<float>((now - e.at) / e.duration) : 1.0f;
        input.pointer_move(finger.id, e.from + (e.to - e.from) * t);
        return false;
    });
}

// Applies one pad event and returns a message if it cannot be done. Connecting is dealt with first
// because every other kind needs a pad that is already there.
std::string InputScript::apply_pad(const Event& event) {
    if (event.kind == Event::Kind::PadConnect) {
        // The pad object is kept after an unplug, so a later "pad connect" plugs the same one in
        // again.
        if (!pad_) pad_ = std::make_unique<engine::VirtualPad>();
        return pad_->connect();
    }
    const bool release =
        event.kind == Event::Kind::PadAxisRelease || event.kind == Event::Kind::PadButtonRelease;
    if (!pad_ || !pad_->connected()) {
        // A hold outlasting the pad ends with it.
        return release ? "" : "no gamepad connected (\"pad connect\" first)";
    }
    switch (event.kind) {
        case Event::Kind::PadDisconnect:
            // What reached the pad's motors, once, for whoever reads the log.
            engine::log::write("Virtual gamepad unplugged after " +
                               std::to_string(pad_->rumbles()) + " vibrations");
            pad_->disconnect();
            // apply_due checks that a pad exists, not that it is connected, so a tap left in the
            // list would be sent to the unplugged pad at the next call.
            pad_taps_.clear();
            break;
        case Event::Kind::PadAxis:
        case Event::Kind::PadAxisRelease:
            // A release carries the value 0 given by push_held, so one call serves both the hold
            // and its end.
            pad_->set_axis(event.pad_axis, event.value);
            break;
        case Event::Kind::PadButton:
            pad_->set_button(event.pad_button, true);
            if (event.duration == 0.0) pad_taps_.push_back(event.pad_button);
            break;
        case Event::Kind::PadButtonRelease:
            pad_->set_button(event.pad_button, false);
            break;
        default:
            break;
    }
    return "";
}

// To be called once a frame with a time that does not go back. What earlier calls left unfinished
// is advanced before new events are applied; in the opposite order a tap could go down and come up
// within one call and the game would never see it. Returns a message for the event that failed, or
// an empty string.
std::string InputScript::apply_due(engine::World& world, engine::Input& input, double now) {
    move_fingers(input, now);
    // A pad button tapped last frame comes up: SDL has reported it down by now.
    if (pad_) {
        for (const engine::PadButton button : pad_taps_) pad_->set_button(button, false);
    }
    // Emptied before the loop, so taps added below stay down until the next call.
    pad_taps_.clear();
    // next_ moves past an event only when its case runs to the end. A return from inside the loop
    // leaves it on that event, with the later ones waiting behind it.
    for (; next_ < events_.size() && events_[next_].at <= now + 1e-9; ++next_) {
        const Event& event = events_[next_];
        switch (event.kind) {
            case Event::Kind::Press:
                // A finger could not reach it either: hold the script until the ad goes.
                if (world.service<engine::AdNetworks>().overlay().up()) {
                    // This point is reached again each frame while the ad is up; remembering the
                    // line keeps the log to one message for each wait.
                    if (waiting_line_ != event.line) {
                        waiting_line_ = event.line;
                        engine::log::write(file_ + ":" + std::to_string(event.line) +
                                           ": control \"" + engine::clip_text(event.name) +
                                           "\" is covered by an ad; pressed once it closes");
                    }
                    // Not a failure: the same press is tried again at the next call. Fingers
                    // already down keep moving meanwhile, as they were handled before the loop.
                    return "";
                }
                if (std::string problem = engine::press_control(world, event.name);
                    !problem.empty()) {
                    return file_ + ":" + std::to_string(event.line) + ": " + problem;
                }
                break;
            case Event::Kind::Key:
                // Down for this frame only, like a quick tap of the key.
                input.press_key(event.key);
                input.release_key(event.key);
                break;
            case Event::Kind::Axis:
                input.set_axis(event.name, event.value);
                break;
            case Event::Kind::AxisRelease:
                // An overtaken release is skipped, since its 0 would cut short the newer hold on
                // the same axis.
                if (!event.superseded) input.set_axis(event.name, event.value);
                break;
            case Event::Kind::Tilt:
                input.set_tilt(event.value);
                break;
            case Event::Kind::TiltRelease:
                if (!event.superseded) input.set_tilt(event.value);
                break;
            case Event::Kind::Finger: {
                // Checked before pointer_down, so a finger over the limit never reaches the input.
                // Fingers that ended by now have already been removed and do not count.
                if (fingers_.size() >= kMaxFingers) {
                    return file_ + ":" + std::to_string(event.line) + ": more than " +
                           std::to_string(kMaxFingers) + " fingers down at once";
                }
                // Down now; lifted in a later frame so the press is seen on its own.
                const int id = next_finger_id_++;
                input.pointer_down(id, event.from);
                fingers_.push_back({id, event, event.duration == 0.0});
                break;
            }
            case Event::Kind::PadConnect:
            case Event::Kind::PadDisconnect:
            case Event::Kind::PadAxis:
            case Event::Kind::PadAxisRelease:
            case Event::Kind::PadButton:
            case Event::Kind::PadButtonRelease:
                if (std::string problem = apply_pad(event); !problem.empty()) {
                    // The pad's message gets the file and line here, as apply_pad itself adds
                    // neither.
                    return file_ + ":" + std::to_string(event.line) + ": " + problem;
                }
                break;
        }
    }
    return "";
}

}  // namespace game
