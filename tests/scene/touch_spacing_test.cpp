// The real game scene's controls are big enough and far enough apart for
// thumbs: at least 9 mm on their short side and 4 mm from each other on a
// 6-inch phone, at every screen shape the layout knows, on every screen the
// player can be on.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "control/driving_scheme.h"
#include "control/steering_wheel.h"
#include "economy/menugarage.h"
#include "platform/core/world.h"
#include "platform/scene_io/scene_loader.h"
#include "platform/ui/button.h"
#include "platform/ui/on_screen_controls.h"
#include "platform/ui/ui_layout.h"
#include "support/game_world.h"

namespace {

constexpr float kDiagonalMm = 6.0f * 25.4f;
constexpr float kMinSizeMm = 9.0f;
constexpr float kMinGapMm = 4.0f;

struct Screen {
    const char* name;
    int width, height;
};

void PrintTo(const Screen& s, std::ostream* os) { *os << s.name; }

struct Control {
    std::string path;
    engine::Rect rect;
};

// Controls laid out now under `root` (a path prefix).
std::vector<Control> controls(engine::World& world, const std::string& root) {
    std::vector<Control> found;
    for (const engine::UiElement& e : engine::layout_ui(world)) {
        const engine::GameObject& o = *e.object;
        const bool control =
            o.get_component<engine::Button>() || o.get_component<engine::OnScreenJoystick>() ||
            o.get_component<engine::OnScreenButton>() || o.get_component<game::SteeringWheel>();
        if (control && o.path().rfind(root, 0) == 0) found.push_back({o.path(), e.rect});
    }
    return found;
}

float gap(const engine::Rect& a, const engine::Rect& b) {
    const float dx = std::max({a.x - (b.x + b.w), b.x - (a.x + a.w), 0.0f});
    const float dy = std::max({a.y - (b.y + b.h), b.y - (a.y + a.h), 0.0f});
    return std::sqrt(dx * dx + dy * dy);
}

bool on_screen(const engine::Rect& r, const Screen& screen) {
    return r.x >= 0.0f && r.y >= 0.0f && r.x + r.w <= static_cast<float>(screen.width) &&
           r.y + r.h <= static_cast<float>(screen.height);
}

void expect_thumb_friendly(const std::vector<Control>& found, const Screen& screen,
                           const std::string& where) {
    const float mm_per_px = kDiagonalMm / std::hypot(static_cast<float>(screen.width),
                                                     static_cast<float>(screen.height));
    ASSERT_FALSE(found.empty()) << where;
    for (std::size_t i = 0; i < found.size(); ++i) {
        const Control& a = found[i];
        EXPECT_GE(std::min(a.rect.w, a.rect.h) * mm_per_px, kMinSizeMm)
            << where << ": " << a.path << " is too small";
        EXPECT_TRUE(on_screen(a.rect, screen)) << where << ": " << a.path << " is off the screen";
        for (std::size_t j = i + 1; j < found.size(); ++j) {
            const Control& b = found[j];
            // A panel's close control may share the one that opened it.
            if (a.path == b.path) continue;
            EXPECT_GE(gap(a.rect, b.rect) * mm_per_px, kMinGapMm)
                << where << ": " << a.path << " and " << b.path << " are too close";
        }
    }
}

class TouchSpacing : public ::testing::TestWithParam<Screen> {};

TEST_P(TouchSpacing, EveryScreenOfTheGame) {
    const Screen screen = GetParam();
    testing_support::GameWorld t;
    ASSERT_TRUE(t.load_game_scene());
    t.world().screen() = {screen.width, screen.height};
    t.frames(2);

    // The garage, as the game opens.
    expect_thumb_friendly(controls(t.world(), "Canvas/garage"), screen, "garage");
    // Each of its prompts on its own: the prompt covers the rest.
    for (const char* prompt : {"panel_addcoins", "panel_addcoins_watchvideo", "panel_exchange"}) {
        engine::GameObject* panel = t.at(std::string("Canvas/garage/") + prompt);
        ASSERT_NE(panel, nullptr) << prompt;
        panel->set_active(true);
        expect_thumb_friendly(controls(t.world(), panel->path()), screen, prompt);
        panel->set_active(false);
    }

    // The drive: sticks, pedals, handbrake and the buttons around them.
    auto* garage = t.at("Garage")->get_component<game::menugarage>();
    garage->button_back();
    t.frames(2);
    const std::vector<Control> drive = controls(t.world(), "Canvas/game");
    expect_thumb_friendly(drive, screen, "drive");
    ASSERT_TRUE(std::any_of(drive.begin(), drive.end(), [](const Control& c) {
        return c.path == "Canvas/game/minimap";
    })) << "the minimap is a control of the drive";

    // A hint sits beside the control it names, never over one: it takes no
    // touch, so what it covered could not be seen.
    for (const char* name : {"hint_steer", "hint_gas_brake", "hint_tow", "hint_fuel_station"}) {
        engine::GameObject* hint = t.at(std::string("Canvas/hints/") + name);
        ASSERT_NE(hint, nullptr) << name;
        hint->set_active(true);
        for (const engine::UiElement& e : engine::layout_ui(t.world())) {
            if (e.object != hint) continue;
            EXPECT_TRUE(on_screen(e.rect, screen)) << name << " is off the screen";
            for (const Control& c : drive) {
                EXPECT_GT(gap(e.rect, c.rect), 0.0f) << name << " covers " << c.path;
            }
        }
        hint->set_active(false);
    }

    // Every driving scheme, in the player's car and in a taken traffic car.
    using Scheme = game::setting_keys::ControlScheme;
    for (const Scheme scheme : {Scheme::sticks, Scheme::buttons, Scheme::tilt, Scheme::wheel}) {
        const std::string name = "scheme " + std::to_string(static_cast<int>(scheme));
        game::PlayerSettings chosen;
        chosen.control_scheme = scheme;
        game::DrivingScheme::manager->apply(chosen);
        t.frames(1);
        expect_thumb_friendly(controls(t.world(), "Canvas/game"), screen, name);
        // As in a taken car: its own controls instead of the player car's.
        const char* own_car_only[] = {"Canvas/game/mobile_controls", "Canvas/game/panel_right",
                                      "Canvas/game/panel_left_top/button_garage_enter"};
        for (const char* path : own_car_only) t.at(path)->set_active(false);
        t.at("Canvas/game/traffic_controls")->set_active(true);
        t.frames(1);
        expect_thumb_friendly(controls(t.world(), "Canvas/game"), screen, name + " traffic car");
        t.at("Canvas/game/traffic_controls")->set_active(false);
        for (const char* path : own_car_only) t.at(path)->set_active(true);
    }

    // The city map over the drive: its CLOSE alone.
    ASSERT_EQ(engine::press_control(t.world(), "minimap"), "");
    t.frames(1);
    expect_thumb_friendly(controls(t.world(), "Canvas/city_map"), screen, "city map");
    ASSERT_EQ(engine::press_control(t.world(), "button_close_map"), "");
    t.frames(1);

    // The pause screen, and the settings over it.
    garage->button_pause();
    t.frames(1);
    expect_thumb_friendly(controls(t.world(), "Canvas/pause"), screen, "pause");
    ASSERT_EQ(engine::press_control(t.world(), "button_settings"), "");
    t.frames(1);
    expect_thumb_friendly(controls(t.world(), "settings"), screen, "settings");
}

INSTANTIATE_TEST_SUITE_P(Layouts, TouchSpacing,
                         ::testing::Values(Screen{"16x9", 1280, 720}, Screen{"18x9", 2160, 1080},
                                           Screen{"19_5x9", 2340, 1080}, Screen{"4x3", 2048, 1536}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
