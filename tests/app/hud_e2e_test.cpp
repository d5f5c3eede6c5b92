// The game screen's readouts and state-showing controls, through the real
// game binary, its real controls pressed by name and its dumped state.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "support/game_process.h"

namespace {

using nlohmann::json;

// The HUD's labels and switches as the run left them.
struct HudRun : testing_support::ScriptedRun {
    std::string text(const std::string& path) const {
        const json& o = object(path);
        return o.contains("components") ? o["components"]["UIText"]["text"].get<std::string>() : "";
    }
    bool active(const std::string& path) const { return object(path).value("active", false); }
};

HudRun play(const std::string& script, const std::string& seconds) {
    return {testing_support::run_game_script(script, seconds)};
}

TEST(Hud, SpeedGearTowCooldownAndTogglesShowWhatTheyControl) {
    const HudRun r = play(
        "at 0.2 press button_back\n"
        "at 0.5 axis Vertical 1 for 4\n"
        "at 4.6 press button_migalka\n"
        "at 4.7 press button_change_view\n"
        "at 4.8 press button_evac\n",
        "5");
    ASSERT_EQ(r.code, 0) << r.output;
    ASSERT_FALSE(r.state.is_discarded()) << r.output;

    const std::string game = "Canvas/game/";
    // The tow keeps the car's speed: the dashboard still reads it.
    const int kmh = std::stoi(r.text(game + "dashboard/speed_text"));
    const double dashboard = r.object("car01")["components"]["DashboardInputs"]["KMH"];
    EXPECT_GT(kmh, 40) << r.output;
    EXPECT_NEAR(kmh, dashboard, 1.0);
    EXPECT_GE(std::stoi(r.text(game + "dashboard/gear_text")), 2);

    // TOW is hidden for its cooldown and a greyed stand-in counts it down.
    EXPECT_FALSE(r.active(game + "panel_right/button_evac"));
    EXPECT_TRUE(r.active(game + "panel_right/evac_cooldown"));
    EXPECT_EQ(r.text(game + "panel_right/evac_cooldown/seconds_text"), "119 s");

    EXPECT_EQ(r.text(game + "panel_right/button_migalka/label"), "LIGHT\nON");
    EXPECT_EQ(r.text(game + "panel_right/button_change_view/label"), "COCKPIT");
    EXPECT_FALSE(r.active(game + "repair")) << "no repair outside the fuel station";
}

TEST(Hud, PauseShowsTheOverlayAndResumeTakesItAway) {
    // A script stops the run when the control it presses is not shown, so
    // the resume press itself proves the overlay is up while paused.
    const HudRun r = play(
        "at 0.2 press button_back\n"
        "at 1 press button_pause\n"
        "at 1.5 press button_resume\n",
        "2");
    ASSERT_EQ(r.code, 0) << r.output;
    EXPECT_FALSE(r.active("Canvas/pause"));
    // The run's clock ends it at 2 s; the half second paused is no game time.
    EXPECT_NEAR(r.state["time"].get<double>(), 1.5, 0.05) << "the game did not run on";

    const HudRun not_paused = play("at 0.2 press button_back\nat 1.5 press button_resume\n", "2");
    EXPECT_NE(not_paused.code, 0) << "resume is there without a pause";
}

}  // namespace
