// Playing with a gamepad through the real game binary: the script plugs in
// SDL's virtual joystick, so every stick, trigger and button reaches the game
// through SDL's game controller events as a real pad's would.

#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/game_process.h"
#include "support/gl_context.h"
#include "support/test_world.h"

namespace {

using nlohmann::json;
using testing_support::ScriptedRun;

// DRIVE hands the car over, then the pad is plugged in.
const std::string kDriveOff =
    "at 0.2 press button_back\n"
    "at 0.3 pad connect\n";

ScriptedRun play(const std::string& script, const std::string& seconds,
                 const std::vector<std::string>& more = {}) {
    return testing_support::run_game_script_with(kDriveOff + script, seconds, more);
}

double kmh(const ScriptedRun& r) {
    return r.object("car01")["components"]["DashboardInputs"]["KMH"].get<double>();
}

const json& pad_controls(const ScriptedRun& r) {
    return r.object("Canvas")["components"]["GamepadControls"];
}

std::string text(const ScriptedRun& r, const std::string& path) {
    return r.object(path)["components"]["UIText"]["text"].get<std::string>();
}

// The car starts facing +X (yaw 90); +X on the stick turns it right, which
// in this left-handed, Y-up world raises the yaw.
TEST(Gamepad, TheRightTriggerDrivesAndTheLeftStickSteersEachWay) {
    for (const double stick : {1.0, -1.0}) {
        SCOPED_TRACE(stick);
        const ScriptedRun r = play(
            "at 0.5 pad axis TriggerRight 1 for 4\n"
            "at 2.5 pad axis LeftX " +
                std::to_string(stick) + " for 1\n",
            "4.5");
        ASSERT_EQ(r.code, 0) << r.output;
        EXPECT_GT(kmh(r), 30.0) << r.output;
        const double yaw = r.object("car01")["euler"][1].get<double>();
        EXPECT_GT(stick * (yaw - 90.0), 10.0) << "yaw " << yaw;
        EXPECT_TRUE(pad_controls(r)["connected"].get<bool>());
    }
}

TEST(Gamepad, TheLeftTriggerBrakesAndThenReverses) {
    const ScriptedRun r = play(
        "at 0.5 pad axis TriggerRight 1 for 2\n"
        "at 2.5 pad axis TriggerLeft 1 for 4\n",
        "6.5");
    ASSERT_EQ(r.code, 0) << r.output;
    EXPECT_EQ(text(r, "Canvas/game/dashboard/gear_text"), "R");
    EXPECT_GT(kmh(r), 3.0);
}

// Y, B and X do what VIEW, LIGHT and TOW do; Start pauses, and while the
// pause screen covers the driving screen its controls cannot be reached by
// the pad either; Start again resumes.
TEST(Gamepad, ButtonsPressTheScreensControlsAndHonourThePause) {
    const ScriptedRun r = play(
        "at 0.5 pad axis TriggerRight 1 for 2\n"
        "at 1 pad button Y\n"
        "at 1.2 pad button B\n"
        "at 1.4 pad button X\n"
        "at 2 pad button Start\n"
        "at 2.3 pad button Y\n"
        "at 2.6 pad button Start\n"
        "at 2.9 pad button Start\n",
        "3.2");
    ASSERT_EQ(r.code, 0) << r.output;
    const std::string panel = "Canvas/game/panel_right/";
    EXPECT_EQ(text(r, panel + "button_change_view/label"), "COCKPIT") << "Y while paused switched";
    EXPECT_EQ(text(r, panel + "button_migalka/label"), "LIGHT\nON");
    EXPECT_TRUE(r.object(panel + "evac_cooldown")["active"].get<bool>()) << "X did not tow";
    // Paused from 2 to 2.6 and again from 2.9: 0.9 s of the run's clock were no game time.
    EXPECT_TRUE(r.object("Canvas/pause")["active"].get<bool>());
    EXPECT_NEAR(r.state["time"].get<double>(), 2.3, 0.05);
}

// Back gets out of the stopped car; on foot the stick walks (up is on), and
// Back gets in again once the lockout is over.
TEST(Gamepad, BackGetsOutAndInAndTheStickWalks) {
    const std::string out = "at 0.6 pad button Back\n";
    const ScriptedRun standing = play(out, "2.6");
    const ScriptedRun walked = play(out + "at 1 pad axis LeftY -1 for 1.5\n", "2.6");
    ASSERT_EQ(walked.code, 0) << walked.output;
    ASSERT_TRUE(walked.object("player")["active"].get<bool>()) << "Back did not get out";
    const double stood = standing.object("player")["position"][0].get<double>();
    const double went = walked.object("player")["position"][0].get<double>();
    EXPECT_GT(std::abs(went - stood), 1.5) << "the stick did not walk";

    const ScriptedRun back = play(out + "at 4.5 pad button Back\n", "5");
    ASSERT_EQ(back.code, 0) << back.output;
    EXPECT_FALSE(back.object("player")["active"].get<bool>()) << "not back in the car";
    EXPECT_FALSE(back.object("GameControl")["components"]["PlayerOnFoot"]["on_foot"].get<bool>());
}

struct Unplug {
    const char* name;
    bool unplugged;
};

// Pulled out with the throttle held, the pad lets go: the car coasts.
TEST(Gamepad, UnpluggingMidDriveReleasesTheThrottle) {
    for (const Unplug c : {Unplug{"unplugged", true}, Unplug{"plugged", false}}) {
        SCOPED_TRACE(c.name);
        const std::string pull = c.unplugged ? "at 3 pad disconnect\n" : "";
        const ScriptedRun at_3 = play("at 0.5 pad axis TriggerRight 1 for 10\n" + pull, "3.2");
        const ScriptedRun at_6 = play("at 0.5 pad axis TriggerRight 1 for 10\n" + pull, "6");
        ASSERT_EQ(at_6.code, 0) << at_6.output;
        EXPECT_EQ(kmh(at_6) < kmh(at_3), c.unplugged) << kmh(at_3) << " then " << kmh(at_6);
        EXPECT_EQ(pad_controls(at_6)["connected"].get<bool>(), !c.unplugged);
    }
}

TEST(Gamepad, OnScreenControlsFadeWhileThePadPlaysAndComeBackOnATouch) {
    const auto alpha = [](const ScriptedRun& r, const std::string& control) {
        return r.object("Canvas/game/" + control)["components"]["UIFade"]["alpha"].get<double>();
    };
    const std::string script = "at 0.5 pad axis TriggerRight 1 for 1\n";
    const ScriptedRun faded = play(script, "1.5");
    ASSERT_EQ(faded.code, 0) << faded.output;
    for (const char* control : {"panel_right", "panel_left_top", "mobile_controls"}) {
        EXPECT_NEAR(alpha(faded, control), 0.25, 1e-6) << control;
    }
    // Plugged in but untouched, nothing fades; a tap on the road brings them back.
    const ScriptedRun idle = play("", "1.5");
    EXPECT_NEAR(alpha(idle, "panel_right"), 1.0, 1e-6);
    const ScriptedRun tapped = play(script + "at 2 tap 640 300\n", "2.5");
    EXPECT_NEAR(alpha(tapped, "panel_right"), 1.0, 1e-6);
    EXPECT_FALSE(pad_controls(tapped)["in_use"].get<bool>());
    // Faded controls still work: a finger on the pedal stick drives after the pad.
    const ScriptedRun by_finger = play(script + "at 2 drag 1110 550 1110 440 for 1.5\n", "3.5");
    EXPECT_GT(kmh(by_finger), kmh(tapped)) << by_finger.output;
}

struct Haptics {
    const char* name;
    std::vector<std::string> prefs;
    bool vibrates;
};

// The drive into the first crossing's kerb crashes; every vibration the game
// asks for reaches the pad's motors through SDL (the virtual pad counts
// what it felt).
TEST(Gamepad, CrashesVibrateUnlessHapticsAreOff) {
    for (const Haptics& c :
         {Haptics{"absent", {}, true}, Haptics{"on", {"--pref", "setting_haptics=1"}, true},
          Haptics{"off", {"--pref", "setting_haptics=0"}, false}}) {
        SCOPED_TRACE(c.name);
        const ScriptedRun r = play(
            "at 0.5 pad axis TriggerRight 1 for 6\n"
            "at 2.5 pad axis LeftX 1 for 1.5\n"
            "at 6.4 pad disconnect\n",
            "6.5", c.prefs);
        ASSERT_EQ(r.code, 0) << r.output;
        const json& statics = r.state["statics"]["GamepadControls"];
        const int count = statics["vibrations"].get<int>();
        const double strength = statics["last_vibration"].get<double>();
        if (c.vibrates) {
            EXPECT_GT(count, 0);
            EXPECT_GT(strength, 0.0);
            EXPECT_LE(strength, 1.0);
            // Two in one frame play as one, so the pad may have felt fewer.
            EXPECT_EQ(r.output.find("unplugged after 0 vibrations"), std::string::npos) << r.output;
            EXPECT_NE(r.output.find("unplugged after"), std::string::npos) << r.output;
        } else {
            EXPECT_EQ(count, 0);
            EXPECT_EQ(strength, 0.0);
            EXPECT_NE(r.output.find("unplugged after 0 vibrations"), std::string::npos);
        }
    }
}

// Drawn in a window: VIEW, blue over the sky, shows the sky through it while
// the pad plays, and is its own blue again after a tap.
TEST(Gamepad, FadedControlsAreDrawnSeeThrough) {
    if (const std::string why = testing_support::prepare_offscreen_runs(); !why.empty()) {
        GTEST_SKIP() << why;
    }
    const testing_support::TempDir data;
    const std::filesystem::path script = data.path() / "pad.txt";
    testing_support::write_file(script, kDriveOff +
                                            "at 0.5 pad axis TriggerRight 1 for 2\n"
                                            "at 3 tap 640 300\n");
    const std::filesystem::path shots = testing_support::screenshot_dir();
    const auto faded = shots / "gamepad_faded.png";
    const auto shown = shots / "gamepad_back.png";
    const testing_support::GameRun r = testing_support::run_game(
        {"--scene", "2", "--seconds", "3.6", "--data-dir", (data.path() / "store").string(),
         "--input", script.string(), "--screenshot", faded.string() + "@2.5", "--screenshot",
         shown.string() + "@3.5"});
    ASSERT_EQ(r.exit_code, 0) << r.output;
    // How much bluer than red: the control's blue is far more so than the sky.
    const auto blueness = [](const std::filesystem::path& file) {
        const testing_support::Image image = testing_support::read_png(file);
        EXPECT_EQ(image.width, 1280) << file;
        if (image.width != 1280) return 0;
        const auto [red, green, blue] = image.at(1170, 110);  // VIEW, clear of its label
        return blue - red;
    };
    EXPECT_LT(blueness(faded), 130);
    EXPECT_GT(blueness(shown), 150);
}

}  // namespace
