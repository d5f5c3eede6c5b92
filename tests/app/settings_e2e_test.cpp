// The settings screen through the built game binary, as a player works it:
// opened from the pause screen, every row changed by pressing its controls,
// then a relaunch on the same data folder finds each choice kept and put to
// work (the mixer's volumes, the scheme's controls, the overlay); RESET TO
// DEFAULTS from the title; QUIT TO TITLE; a screenshot of the screen over the
// paused game.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/game_process.h"
#include "support/gl_context.h"
#include "support/test_world.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing_support::dumped_object;
using testing_support::GameRun;
using testing_support::read_json;
using testing_support::run_game;
using testing_support::TempDir;
using testing_support::write_file;

std::string listing(const GameRun& r) { return "output:\n" + r.output; }

class SettingsBinaryTest : public ::testing::Test {
protected:
    // A headless run on the shared data folder; its dump, or null when none.
    json run(const std::string& scene, const std::string& seconds, const std::string& script,
             const std::vector<std::string>& more = {}) {
        const fs::path input = scratch.path() / "script.txt";
        const fs::path dump = scratch.path() / "state.json";
        write_file(input, script);
        fs::remove(dump);
        std::vector<std::string> args = {"--headless",         "--scene",    scene,
                                         "--seconds",          seconds,      "--data-dir",
                                         data.path().string(), "--input",    input.string(),
                                         "--dump-state",       dump.string()};
        args.insert(args.end(), more.begin(), more.end());
        last = run_game(args);
        EXPECT_EQ(last.exit_code, 0) << listing(last);
        return fs::exists(dump) ? read_json(dump) : json();
    }
    static std::string text(const json& state, const std::string& path) {
        const json& o = dumped_object(state, path);
        return o.contains("components") ? o["components"]["UIText"]["text"].get<std::string>()
                                        : std::string();
    }
    static bool active(const json& state, const std::string& path) {
        const json& o = dumped_object(state, path);
        return o.contains("active") && o["active"].get<bool>();
    }

    TempDir data;
    TempDir scratch;
    GameRun last;
};

// Every row's controls by name, from the pause screen; steps past the ends
// stay at the ends, the scheme wraps round.
constexpr const char* kEveryRow =
    "at 0.2 press button_back\n"  // DRIVE
    "at 0.6 press button_pause\n"
    "at 0.8 press button_settings\n"
    "at 1.0 press button_master_minus\n"
    "at 1.1 press button_master_minus\n"
    "at 1.2 press button_master_minus\n"
    "at 1.3 press button_engine_minus\n"
    "at 1.4 press button_engine_minus\n"
    "at 1.5 press button_engine_minus\n"
    "at 1.6 press button_engine_minus\n"
    "at 1.7 press button_engine_minus\n"
    "at 1.8 press button_effects_plus\n"
    "at 1.9 press button_effects_minus\n"
    "at 2.0 press button_controls_plus\n"
    "at 2.1 press button_controls_minus\n"
    "at 2.2 press button_controls_minus\n"
    "at 2.3 press button_steering_plus\n"
    "at 2.4 press button_steering_plus\n"
    "at 2.5 press button_graphics_plus\n"
    "at 2.6 press button_vibration\n"
    "at 2.7 press button_status\n"
    "at 2.8 tilt 12\n"
    "at 2.9 press button_tilt_calibrate\n"
    "at 3.0 tilt 0\n"
    "at 3.1 press button_settings_back\n";

TEST_F(SettingsBinaryTest, EveryRowIsKeptAcrossARelaunchAndPutToWork) {
    const json changed = run("2", "3.5", kEveryRow);
    ASSERT_TRUE(changed.is_object()) << listing(last);
    const json expected_prefs = {{"setting_volume_master", 0.7},
                                 {"setting_volume_engine", 0.5},
                                 {"setting_volume_effects", 0.9},
                                 {"setting_control_scheme", 3},
                                 {"setting_steer_sensitivity", 1.5},
                                 {"setting_graphics_quality", 2},
                                 {"setting_haptics", 0},
                                 {"setting_status_overlay", 1},
                                 {"setting_tilt_neutral", 12}};
    for (const auto& [key, value] : expected_prefs.items()) {
        ASSERT_TRUE(changed["prefs"].contains(key)) << key << "\n" << changed["prefs"].dump();
        EXPECT_NEAR(changed["prefs"][key].get<double>(), value.get<double>(), 1e-6) << key;
    }
    EXPECT_FALSE(active(changed, "settings")) << "BACK closed it";
    EXPECT_TRUE(active(changed, "Canvas/pause")) << "over the pause, which stays";
    EXPECT_EQ(text(changed, "settings/panel/master/value"), "70%");
    EXPECT_EQ(text(changed, "settings/panel/controls/value"), "WHEEL");
    EXPECT_EQ(text(changed, "settings/panel/steering/value"), "x1.50");
    EXPECT_EQ(text(changed, "settings/panel/graphics/value"), "HIGH");
    EXPECT_EQ(text(changed, "settings/panel/vibration/button_vibration/label"), "OFF");

    // Launched again: the title first, then the game, as a player would.
    const json again = run("0", "4", "at 0.2 press Play\n");
    ASSERT_TRUE(again.is_object()) << listing(last);
    EXPECT_EQ(again["scene"], 2) << listing(last);
    for (const auto& [key, value] : expected_prefs.items()) {
        EXPECT_NEAR(again["prefs"][key].get<double>(), value.get<double>(), 1e-6) << key;
    }
    const json& mixer = again["statics"]["SettingsMenu"];
    EXPECT_NEAR(mixer["mixer_master"].get<double>(), 0.7, 1e-6);
    EXPECT_NEAR(mixer["mixer_engine"].get<double>(), 0.5, 1e-6);
    EXPECT_NEAR(mixer["mixer_effects"].get<double>(), 0.9, 1e-6);
    const json& scheme = dumped_object(again, "DrivingScheme")["components"]["DrivingScheme"];
    EXPECT_EQ(scheme["control_scheme"], 3);
    EXPECT_NEAR(scheme["steer_sensitivity"].get<double>(), 1.5, 1e-6);
    EXPECT_NEAR(scheme["tilt_neutral"].get<double>(), 12.0, 1e-6);
    EXPECT_TRUE(active(again, "Canvas/game/mobile_controls/steer_wheel"));
    EXPECT_TRUE(active(again, "Canvas/game/mobile_controls/pedal_buttons"));
    EXPECT_FALSE(active(again, "Canvas/game/mobile_controls/steer"));
    EXPECT_FALSE(active(again, "Canvas/game/mobile_controls/pedals"));
    EXPECT_FALSE(active(again, "Canvas/game/mobile_controls/steer_buttons"));
    EXPECT_TRUE(dumped_object(again, "AIContoller")["components"]["AIContoller"]["showStatus"])
        << "the overlay the player switched on";

    // RESET TO DEFAULTS from the title's SETTINGS: every choice back to its
    // default at once (the quality left for the next window to choose for its
    // device), the rest of the progress left alone.
    const json reset = run("0", "1.5",
                           "at 0.2 press button_settings\n"
                           "at 0.5 press button_reset\n",
                           {"--pref", "EngineLVL=2"});
    ASSERT_TRUE(reset.is_object()) << listing(last);
    EXPECT_TRUE(active(reset, "settings"));
    for (const auto& [key, value] : reset["prefs"].items()) {
        EXPECT_FALSE(key.starts_with("setting_")) << key;
    }
    EXPECT_EQ(reset["prefs"].value("EngineLVL", 0.0), 2.0) << "the game's progress stays";
    const json& gains = reset["statics"]["SettingsMenu"];
    EXPECT_EQ(gains["mixer_master"], 1.0);
    EXPECT_EQ(gains["mixer_engine"], 1.0);
    EXPECT_EQ(text(reset, "settings/panel/controls/value"), "STICKS");
    EXPECT_EQ(text(reset, "settings/panel/master/value"), "100%");
    EXPECT_EQ(text(reset, "settings/panel/status/button_status/label"), "OFF");
}

TEST_F(SettingsBinaryTest, QuitToTitleKeepsTheBalancesAndOpensTheTitle) {
    const json state = run("2", "2.5",
                           "at 0.2 press button_back\n"
                           "at 0.6 press button_pause\n"
                           "at 1.0 press button_quit_title\n"
                           "at 1.6 press button_settings\n"
                           "at 1.9 press button_settings_back\n");
    ASSERT_TRUE(state.is_object()) << listing(last);
    EXPECT_EQ(state["scene"], 0);
    EXPECT_EQ(state["time_scale"], 1.0) << "the pause ends with the game";
    EXPECT_TRUE(state["prefs"].contains("money_save")) << "saved on the way out";
    EXPECT_EQ(last.count("Scene 0 loaded"), 1) << listing(last);
    EXPECT_FALSE(active(state, "settings")) << "the title's own settings opened and closed";
}

// Escape, a phone's Back, steps back from whatever is on top, pressing that
// screen's own control: it pauses the drive, closes the settings over the
// pause, resumes, and closes the title's settings.
TEST_F(SettingsBinaryTest, EscapeStepsBackFromTheScreenOnTop) {
    const struct {
        const char* name;
        const char* scene;
        const char* script;
        bool paused, settings;
    } cases[] = {
        {"driving: pauses", "2", "at 0.2 press button_back\nat 1 key Escape\n", true, false},
        {"paused: resumes", "2", "at 0.2 press button_back\nat 1 key Escape\nat 1.5 key Escape\n",
         false, false},
        {"settings over the pause: back to the pause", "2",
         "at 0.2 press button_back\nat 0.6 press button_pause\nat 1 press button_settings\n"
         "at 1.5 key Escape\n",
         true, false},
        {"the title's settings: closed", "0", "at 0.5 press button_settings\nat 1 key Escape\n",
         false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const json state = run(c.scene, "2", c.script);
        ASSERT_TRUE(state.is_object()) << listing(last);
        EXPECT_EQ(state["time_scale"], c.paused ? 0.0 : 1.0);
        if (std::string(c.scene) == "2") {
            EXPECT_EQ(active(state, "Canvas/pause"), c.paused);
        }
        // The settings screen is built when first opened.
        if (std::string(c.script).find("button_settings") != std::string::npos) {
            EXPECT_EQ(active(state, "settings"), c.settings);
        }
    }
}

// Over the paused game, as a player sees it.
TEST_F(SettingsBinaryTest, ScreenshotOverThePausedGame) {
    if (const std::string why = testing_support::prepare_offscreen_runs(); !why.empty()) {
        GTEST_SKIP() << why;
    }
    const fs::path input = scratch.path() / "script.txt";
    write_file(input,
               "at 0.2 press button_back\nat 1 press button_pause\nat 1.2 press button_settings\n"
               "at 1.4 press button_master_minus\n");
    const fs::path shot = testing_support::screenshot_dir() / "settings_over_pause.png";
    const GameRun r =
        run_game({"--scene", "2", "--seconds", "2.1", "--data-dir", data.path().string(), "--input",
                  input.string(), "--screenshot", shot.string() + "@2"});
    ASSERT_EQ(r.exit_code, 0) << listing(r);
    const testing_support::Image image = testing_support::read_png(shot);
    ASSERT_EQ(image.width, 1280);
    // The BACK control's green at the bottom right of the rows, a step's blue at the top left.
    const auto back = image.at(1040, 650);
    EXPECT_GT(back[1], back[0] + 60) << "green BACK";
    const auto minus = image.at(330, 30);
    EXPECT_GT(minus[2], minus[0] + 80) << "blue step";
}

}  // namespace
