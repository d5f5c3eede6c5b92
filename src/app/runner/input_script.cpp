#include "app/runner/input_script.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>

#include "platform/ui/button.h"

namespace game {
namespace {

bool to_number(const std::string& word, double& out) {
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), out);
    return error == std::errc() && end == word.data() + word.size() && std::isfinite(out);
}

}  // namespace

std::variant<InputScript, std::string> InputScript::parse(const std::string& text,
                                                          const std::string& file_label) {
    InputScript script;
    script.file_ = file_label;
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        std::istringstream in(line);
        std::vector<std::string> words;
        for (std::string word; in >> word;) words.push_back(word);
        if (words.empty() || words[0].starts_with('#')) continue;

        const std::string where = file_label + ":" + std::to_string(number) + ": ";
        double at;
        if (words.size() < 3 || words[0] != "at" || !to_number(words[1], at) || at < 0) {
            return where + "expected \"at SECONDS COMMAND ...\"";
        }
        const std::string& command = words[2];
        Event event{Event::Kind::Press, at, number, "", {}, 0.0f};
        if (command == "press" && words.size() == 4) {
            event.name = words[3];
        } else if (command == "key" && words.size() == 4) {
            const auto key = engine::Input::key_from_name(words[3]);
            if (!key) return where + "unknown key \"" + words[3] + "\"";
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
            event.kind = Event::Kind::Axis;
            event.name = words[3];
            event.value = static_cast<float>(value);
            Event release = event;
            release.kind = Event::Kind::AxisRelease;
            release.at = at + duration;
            release.value = 0.0f;
            script.events_.push_back(event);
            script.events_.push_back(release);
            continue;
        } else {
            return where + "unknown command \"" + line + "\"";
        }
        script.events_.push_back(event);
    }
    std::stable_sort(script.events_.begin(), script.events_.end(),
                     [](const Event& a, const Event& b) { return a.at < b.at; });
    return script;
}

std::variant<InputScript, std::string> InputScript::load(const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in) return file.string() + ": cannot read the input script";
    std::stringstream text;
    text << in.rdbuf();
    return parse(text.str(), file.string());
}

std::string InputScript::apply_due(engine::World& world, engine::Input& input, double now) {
    for (; next_ < events_.size() && events_[next_].at <= now + 1e-9; ++next_) {
        const Event& event = events_[next_];
        switch (event.kind) {
            case Event::Kind::Press:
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
            case Event::Kind::AxisRelease:
                input.set_axis(event.name, event.value);
                break;
        }
    }
    return "";
}

}  // namespace game
