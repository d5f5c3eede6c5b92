/*
 * Turns the words of the command line into an Options, or into a message about the first word it
 * can't accept. The walk at the end of parse_options sets a bool for a flag and hands the word
 * after any other known option to that option's reader, found by name in a table. A reader returns
 * an empty string once it has stored the value, otherwise the reason, which the walk puts behind
 * the option and its value. Readers may write into the Options before a check fails, because an
 * error drops the whole struct. Repeating an option replaces its value, but --pref, --spawn and
 * --screenshot add to lists.
 */
#include "app/runner/options.h"

#include <charconv>
#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>

#include "platform/core/json_text.h"
#include "platform/os/paths.h"
#include "platform/prefs/pref_store.h"

namespace game {

// The extern declaration in options.h must be seen before this definition, since a const pointer
// at namespace scope is otherwise private to its source file. Limits and defaults are typed out
// here, so a change to Options::kMinDt, for one, needs this text and the reader's message changed
// too.
const char* const kUsage =
    "usage: game [options]\n"
    "  --headless             run without a window\n"
    "  --seconds S            stop after S seconds of the run's clock (paused time counts)\n"
    "  --dt D                 fixed frame delta in seconds, 0.001 to 1 (default 1/60)\n"
    "  --seed N               seed of the random generator (default 1)\n"
    "  --screen WxH           screen size the game sees (default 1280x720)\n"
    "  --data-dir DIR         folder of the saved progress (default: the user's data folder)\n"
    "  --settings FILE        settings file (default content/settings.json)\n"
    "  --content DIR          content folder: scenes, templates, materials (default: the\n"
    "                         game's own, beside it or installed)\n"
    "  --scene N              first scene: 0 opening, 1 loading, 2 game (default 0)\n"
    "  --input FILE           timed input script\n"
    "  --pref KEY=VALUE       write a saved-progress key before the first scene (repeatable)\n"
    "  --dump-state FILE      write the final state as JSON\n"
    "  --spawn NAME@X,Y,Z[,YAW]  place a template once the first scene has loaded "
    "(repeatable)\n"
    "  --profile              print the cost per frame part and service (p50, p99) at the end\n"
    "  --window WxH           window size (default from the settings)\n"
    "  --fullscreen           fill the screen\n"
    "  --quality LEVEL        draw at low, medium or high whatever the saved setting says\n"
    "  --screenshot FILE@S    save a PNG of the frame drawn at S seconds of the run's clock "
    "(repeatable)\n"
    "  --help                 this text\n";

namespace {

// Accepts the text only if the number fills it to the last character: "12" passes, while "12px", "
// 12", "+12" and an empty text fail. `out` is written on success alone, so a caller's default
// survives a refusal.
template <class T>
bool parse_number(const std::string& text, T& out) {
    T value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return false;
    if constexpr (std::is_floating_point_v<T>) {
        // from_chars reads "inf" and "nan" as valid floating-point numbers; without this test they
        // would slip past range checks such as `s < 0`.
        if (!std::isfinite(value)) return false;
    }
    out = value;
    return true;
}

// Splits at the first 'x': "1280x720" gives 1280 and 720, while "1280x720x2" fails because "720x2"
// is not a whole number. The width may already be written when the height is refused, so the
// outputs count only after true.
bool parse_size(const std::string& text, int& width, int& height) {
    const auto x = text.find('x');
    if (x == std::string::npos) return false;
    return parse_number(text.substr(0, x), width) && parse_number(text.substr(x + 1), height) &&
           width > 0 && height > 0;
}

}  // namespace

std::variant<Options, std::string> parse_options(const std::vector<std::string>& args) {
    Options options;
    std::set<std::string> pref_keys;
    using Reader = std::function<std::string(const std::string&)>;
    // The readers hold `options` and `pref_keys` by reference, so the table must not outlive this
    // call.
    const std::map<std::string, Reader> with_value{
        {"--seconds",
         [&](const std::string& v) {
             double s;
             if (!parse_number(v, s) || s < 0)
                 return std::string("must be a number of seconds >= 0");
             options.seconds = s;
             return std::string();
         }},
        {"--dt",
         [&](const std::string& v) {
             // Below a millisecond a run of a few seconds takes millions of frames.
             if (!parse_number(v, options.dt) || !(options.dt >= Options::kMinDt) ||
                 options.dt > Options::kMaxDt) {
                 return std::string("must be a number of seconds from 0.001 to 1");
             }
             // Kept apart from the value because an explicit --dt equal to the default must still
             // ask windowed_timing for fixed frames.
             options.dt_given = true;
             return std::string();
         }},
        {"--seed",
         [&](const std::string& v) {
             // The seed is unsigned, and from_chars takes a minus sign for signed types only, so
             // "-1" is refused instead of wrapping round to a huge number.
             return parse_number(v, options.seed) ? "" : std::string("must be a whole number >= 0");
         }},
        {"--screen",
         [&](const std::string& v) {
             return parse_size(v, options.screen_width, options.screen_height)
                        ? ""
                        : std::string("must be WIDTHxHEIGHT in pixels, like 1280x720");
         }},
        {"--data-dir",
         [&](const std::string& v) {
             if (v.empty()) return std::string("must name a folder");
             options.data_dir = v;
             return std::string();
         }},
        {"--settings",
         [&](const std::string& v) {
             options.settings_file = v;
             return std::string();
         }},
        {"--content",
         [&](const std::string& v) {
             if (v.empty()) return std::string("must name a folder");
             options.content_dir = v;
             return std::string();
         }},
        {"--scene",
         [&](const std::string& v) {
             // Only the lower bound can be tested here; prepare_run checks the upper one once the
             // scene list is loaded.
             return parse_number(v, options.scene) && options.scene >= 0
                        ? ""
                        : std::string("must be a scene number >= 0");
         }},
        {"--input",
         [&](const std::string& v) {
             options.input_file = v;
             return std::string();
         }},
        {"--pref",
         [&](const std::string& v) {
             // The first '=' ends the key, so a key can't contain one: "a=b=3" is refused because
             // "b=3" is no number.
             const auto eq = v.find('=');
             float value;
             if (eq == std::string::npos || eq == 0 || !parse_number(v.substr(eq + 1), value)) {
                 return std::string("must be KEY=NUMBER");
             }
             // The store would refuse these one by one in the log; here they stop the run.
             if (eq > engine::PrefStore::kMaxKeyBytes) {
                 return "the key must be at most " +
                        std::to_string(engine::PrefStore::kMaxKeyBytes) + " bytes";
             }
             std::string key = v.substr(0, eq);
             // insert() reports true only for a key not seen before, so setting one key twice
             // counts once against the limit. Both entries still go into `prefs`, in the order
             // given.
             if (pref_keys.insert(key).second && pref_keys.size() > engine::PrefStore::kMaxKeys) {
                 return "more than " + std::to_string(engine::PrefStore::kMaxKeys) +
                        " different keys";
             }
             options.prefs.emplace_back(std::move(key), value);
             return std::string();
         }},
        {"--spawn",
         [&](const std::string& v) {
             const auto at = v.find('@');
             Options::Spawn spawn;
             std::vector<float> numbers;
             if (at != std::string::npos && at > 0) {
                 spawn.template_name = v.substr(0, at);
                 std::size_t from = at + 1;
                 // Reads one number per turn. For "crate@1,2,3,90" `from` starts at 6, just after
                 // the '@', and moves to 8, 10 and 12, giving 1, 2, 3 and 90. At the last number
                 // `comma` is npos, and substr cuts the oversized count down to the end of the
                 // text.
                 for (;;) {
                     const auto comma = v.find(',', from);
                     float number;
                     if (!parse_number(v.substr(from, comma - from), number)) break;
                     numbers.push_back(number);
                     if (comma == std::string::npos) break;
                     from = comma + 1;
                 }
             }
             if (spawn.template_name.empty() || (numbers.size() != 3 && numbers.size() != 4)) {
                 return std::string("must be NAME@X,Y,Z or NAME@X,Y,Z,YAW");
             }
             // Read from the templates folder: a name with a path in it could read any file.
             if (!engine::is_plain_file_name(spawn.template_name)) {
                 return std::string(
                     "the template name must be a file name of the templates "
                     "folder, without a path");
             }
             spawn.x = numbers[0];
             spawn.y = numbers[1];
             spawn.z = numbers[2];
             if (numbers.size() == 4) spawn.yaw = numbers[3];
             options.spawns.push_back(spawn);
             return std::string();
         }},
        {"--window",
         [&](const std::string& v) {
             int width = 0;
             int height = 0;
             if (!parse_size(v, width, height)) {
                 return std::string("must be WIDTHxHEIGHT in pixels, like 1280x720");
             }
             options.window_size = {width, height};
             return std::string();
         }},
        {"--screenshot",
         [&](const std::string& v) {
             const auto at = v.rfind('@');
             double seconds = 0;
             if (at == std::string::npos || at == 0 || !parse_number(v.substr(at + 1), seconds) ||
                 seconds < 0) {
                 return std::string("must be FILE@SECONDS, like shot.png@2");
             }
             options.screenshots.push_back({v.substr(0, at), seconds});
             return std::string();
         }},
        {"--quality",
         [&](const std::string& v) {
             options.quality = engine::parse_quality(v);
             return options.quality ? std::string() : std::string("must be low, medium or high");
         }},
        {"--dump-state",
         [&](const std::string& v) {
             options.dump_state_file = v;
             return std::string();
         }},
    };

    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--headless") {
            options.headless = true;
        } else if (arg == "--profile") {
            options.profile = true;
        } else if (arg == "--fullscreen") {
            options.fullscreen = true;
        } else if (arg == "--help" || arg == "-h") {
            // Help doesn't end the walk, so a wrong word after it still yields an error instead of
            // the options.
            options.help = true;
        } else if (const auto reader = with_value.find(arg); reader != with_value.end()) {
            if (i + 1 >= args.size()) return arg + " needs a value";
            // The next word is taken as the value whatever it looks like, so "--input --headless"
            // names a file called "--headless". After the increment args[i] is the value, while
            // `arg` still refers to the option, as the message below needs.
            const std::string problem = reader->second(args[++i]);
            if (!problem.empty()) return arg + " " + engine::clip_text(args[i]) + ": " + problem;
        } else {
            return "unknown option " + engine::clip_text(arg);
        }
    }
    return options;
}

}  // namespace game
