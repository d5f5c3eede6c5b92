// The driving schemes in the real game scene, worked as fingers (and the
// device's roll) would: each shows only its own controls, drives the car
// forward and turns it right, in the player's car and in a taken traffic
// car; the steering sensitivity scales what every scheme steers.
#include <gtest/gtest.h>

#include <cmath>
#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>
#include <ostream>
#include <string>
#include <tuple>

#include "control/driving_scheme.h"
#include "control/player_on_foot.h"
#include "control/steering_wheel.h"
#include "platform/core/transform.h"
#include "platform/input/input.h"
#include "platform/traffic/traffic_driver.h"
#include "platform/ui/button.h"
#include "platform/ui/on_screen_controls.h"
#include "platform/ui/ui_components.h"
#include "platform/ui/ui_layout.h"
#include "support/game_world.h"

namespace {

using game::DrivingScheme;
using Scheme = game::setting_keys::ControlScheme;

// Simulated time advances 0.02 s a frame, so the 3.1 s wait for the lockout comes to 155 frames.
constexpr float kDt = 1.0f / 50.0f;
// Gas and steering have separate pointer ids because the driving test keeps the gas finger down
// while the other one steers.
constexpr int kGasFinger = 1;
constexpr int kSteerFinger = 2;

// The result becomes part of the generated test names, which GoogleTest limits to letters, digits
// and underscores. A new scheme therefore needs its own case here, since the "?" fallback is not
// valid in such a name.
const char* scheme_name(Scheme s) {
    switch (s) {
        case Scheme::sticks:
            return "sticks";
        case Scheme::buttons:
            return "buttons";
        case Scheme::tilt:
            return "tilt";
        case Scheme::wheel:
            return "wheel";
    }
    return "?";
}

// start() has to succeed before the other helpers are used, because it sets the car and the panel
// they work on. Fingers and tilt go through the scene's input, and what they hold stays held until
// it is lifted or changed.
class SchemeScene {
public:
    // The game scene with the scheme saved, the player at the wheel of their
    // car, or of a traffic car taken on foot.
    bool start(Scheme scheme, bool traffic_car, float sensitivity = 1.0f) {
        scene.config.settings.ads_fill_rate = 0.0f;  // no start-up ad over the controls
        if (!scene.start({{"setting_control_scheme", static_cast<float>(scheme)},
                          {"setting_steer_sensitivity", sensitivity}})) {
            return false;
        }
        frames(1);
        // The scene opens in the garage, and the back button leads from there to the driving view.
        if (engine::press_control(world(), "button_back") != "") return false;
        frames(10);
        car = world().find("car01");
        panel = "Canvas/game/mobile_controls";
        if (!traffic_car) return car != nullptr;

        // Getting out starts a 3 s lockout during which getting in is refused, so the wait that
        // follows must last longer than that.
        if (engine::press_control(world(), "GetOutVehicle") != "") return false;
        seconds(3.1f);  // the lockout
        const engine::Transform& own = car->transform();
        // From here the car pointer means the traffic car, while own still refers to the player's
        // car. The new car stands 8 units to the right with the same rotation.
        car =
            world().instantiate("traffic_car", own.position() + own.right() * 8.0f, own.rotation());
        if (!car) return false;
        // Parked keeps the car standing while the walker is placed. Getting in clears the flag
        // again.
        car->get_component<engine::TrafficDriver>()->parked = true;
        // At 5.6 of the 8 units the walker is 2.4 from the traffic car's origin and 5.6 from the
        // player's own, so GetInVehicle takes the traffic car.
        world().find("player")->transform().set_position(own.position() + own.right() * 5.6f);
        seconds(1.0f);
        if (engine::press_control(world(), "GetInVehicle") != "") return false;
        frames(2);
        // A taken car has its own panel with the same child names, so changing the prefix is
        // enough for shown() and centre_of() to serve both cars.
        panel = "Canvas/game/traffic_controls";
        return true;
    }

    engine::World& world() { return scene.world(); }
    engine::Input& input() { return scene.input(); }
    // Each scene step gets its own begin_frame first, so input is advanced once per simulated
    // frame.
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            input().begin_frame();
            scene.frames(1, kDt);
        }
    }
    // Adding 0.5 rounds to the nearest frame. Without it, a float quotient just under 155 would be
    // cut to 154.
    void seconds(float s) { frames(static_cast<int>(s / kDt + 0.5f)); }
    // An object that does not exist counts as not shown, and one under a hidden parent does too.
    bool shown(const std::string& child) {
        engine::GameObject* o = scene.at(panel + "/" + child);
        return o && o->active_in_hierarchy();
    }
    // The centre of the control `name` under the panel, as laid out now.
    glm::vec2 centre_of(const std::string& name) {
        // The layout is worked out anew on each call. The path test is needed besides the name
        // because both panels have controls with the same names.
        for (const engine::UiElement& e : engine::layout_ui(world())) {
            if (e.object->name() == name && e.object->path().starts_with(panel)) {
                return e.rect.center();
            }
        }
        // This records a failure without stopping the test, which goes on with a finger at the
        // origin.
        ADD_FAILURE() << name << " is not on the screen under " << panel;
        return {};
    }
    // Pressing, moving and lifting take one frame each, so the scene steps between a press and the
    // move that follows it.
    void finger_down(int id, glm::vec2 at) {
        input().begin_frame();
        input().pointer_down(id, at);
        scene.frames(1, kDt);
    }
    void finger_to(int id, glm::vec2 at) {
        input().begin_frame();
        input().pointer_move(id, at);
        scene.frames(1, kDt);
    }
    void finger_up(int id, glm::vec2 at) {
        input().begin_frame();
        input().pointer_up(id, at);
        scene.frames(1, kDt);
    }

    // Gas on: the pedal stick pushed up, or GAS held.
    glm::vec2 press_gas(Scheme scheme) {
        const bool stick = scheme == Scheme::sticks;
        const glm::vec2 at = centre_of(stick ? "pedals" : "button_gas");
        finger_down(kGasFinger, at);
        // Screen y grows downward, so -200 pushes the stick up. GAS gets a move of zero, and the
        // finger stays on it. The returned point is where finger_up must later lift it.
        const glm::vec2 pushed = at + (stick ? glm::vec2(0.0f, -200.0f) : glm::vec2(0.0f));
        finger_to(kGasFinger, pushed);
        return pushed;
    }
    // Steering right by `amount` of full travel where the scheme can say so
    // (stick, tilt, wheel), or RIGHT held. Returns where the finger is.
    glm::vec2 steer_right(Scheme scheme, float amount) {
        switch (scheme) {
            case Scheme::sticks: {
                const glm::vec2 at = centre_of("steer");
                finger_down(kSteerFinger, at);
                // An amount of 0.5 puts the finger 80 pixels right of the stick's centre, and 1
                // puts it 160 away.
                const glm::vec2 to = at + glm::vec2(amount * 160.0f, 0.0f);
                finger_to(kSteerFinger, to);
                return to;
            }
            case Scheme::buttons: {
                // A button is either held or not, so amount has no effect here.
                const glm::vec2 at = centre_of("button_steer_right");
                finger_down(kSteerFinger, at);
                return at;
            }
            case Scheme::tilt:
                // The first 3 are a dead zone and 25 is full travel. An amount of 0.5 gives 14,
                // which steers (14 - 3) / 22 = 0.5; the sensitivity test relies on that figure.
                input().set_tilt(3.0f + amount * 22.0f);
                frames(1);
                return {};
            case Scheme::wheel: {
                // From the top of the wheel round clockwise, a few degrees a frame.
                const glm::vec2 centre = centre_of("wheel");
                // The radius follows the screen height, so the finger stays at the same place on
                // the wheel: 90 pixels at a height of 720, 135 at 1080.
                const float reach = 90.0f * world().screen().height / 720.0f;
                const float turn = amount * 135.0f;
                finger_down(kSteerFinger, centre + glm::vec2(0.0f, -reach));
                glm::vec2 at{};
                for (int step = 1; step <= 10; ++step) {
                    // Subtracting 90 starts the arc at the top, and with y downward a growing
                    // angle runs clockwise. For amount 1 the turn is 135 degrees in steps of 13.5,
                    // from -90 to 45.
                    const float a = glm::radians(turn * step / 10.0f - 90.0f);
                    at = centre + reach * glm::vec2(std::cos(a), std::sin(a));
                    finger_to(kSteerFinger, at);
                }
                return at;
            }
        }
        return {};
    }
    // Tilt has no finger to lift, so the device is levelled instead and the position is ignored.
    void let_go_of_steering(Scheme scheme, glm::vec2 at) {
        if (scheme == Scheme::tilt) {
            input().set_tilt(0.0f);
            frames(1);
        } else {
            finger_up(kSteerFinger, at);
        }
    }

    // Degrees from +z towards +x, between -180 and 180. A car facing +z reads 0 and one facing +x
    // reads 90, so a right turn raises the value.
    float heading() const {
        const glm::vec3 f = car->transform().rotation() * glm::vec3(0, 0, 1);
        return glm::degrees(std::atan2(f.x, f.z));
    }

    testing_support::GameScene scene;
    // Belongs to the scene's world; null until start() has found it.
    engine::GameObject* car = nullptr;
    std::string panel;
};

// The parameters are the scheme and whether a traffic car is taken.
class DrivingSchemeTest : public ::testing::TestWithParam<std::tuple<Scheme, bool>> {};

TEST_P(DrivingSchemeTest, ShowsItsOwnControlsDrivesForwardAndTurnsRight) {
    const auto [scheme, traffic_car] = GetParam();
    SchemeScene s;
    ASSERT_TRUE(s.start(scheme, traffic_car));

    EXPECT_EQ(s.shown("steer"), scheme == Scheme::sticks);
    EXPECT_EQ(s.shown("pedals"), scheme == Scheme::sticks);
    EXPECT_EQ(s.shown("steer_buttons"), scheme == Scheme::buttons);
    EXPECT_EQ(s.shown("steer_wheel"), scheme == Scheme::wheel);
    EXPECT_EQ(s.shown("pedal_buttons"), scheme != Scheme::sticks);
    EXPECT_TRUE(s.shown("handbrake")) << "every scheme keeps the handbrake";
    EXPECT_EQ(s.scene.at(s.panel + "/handbrake/label")->get_component<engine::UIText>()->text,
              scheme == Scheme::sticks ? "BRAKE" : "HAND\nBRAKE")
        << "told apart from a BRAKE pedal";

    const glm::vec3 start = s.car->transform().position();
    // Taken before the gas, so the dot product below measures travel along the original heading;
    // rolling backwards would make it negative.
    const glm::vec3 forward = s.car->transform().rotation() * glm::vec3(0, 0, 1);
    const float heading = s.heading();
    // The gas finger stays down through the turn as well, because the car has to be moving for the
    // steering to change its heading.
    const glm::vec2 gas = s.press_gas(scheme);
    s.seconds(2.5f);
    const glm::vec3 driven = s.car->transform().position() - start;
    EXPECT_GT(glm::dot(driven, forward), 5.0f) << "forward along its heading";
    EXPECT_NEAR(s.heading(), heading, 2.0f) << "straight while nothing steers";

    // A fresh baseline keeps any drift of the straight run, allowed up to 2 degrees, out of the
    // measured turn.
    const float before_turn = s.heading();
    const glm::vec2 steering = s.steer_right(scheme, 1.0f);
    s.seconds(1.0f);
    const float turned = s.heading() - before_turn;
    EXPECT_GT(turned, 8.0f) << "to the right";
    s.let_go_of_steering(scheme, steering);
    s.finger_up(kGasFinger, gas);
}

// Four schemes by two cars make eight tests, with names such as tilt_traffic_car.
INSTANTIATE_TEST_SUITE_P(SchemesAndCars, DrivingSchemeTest,
                         ::testing::Combine(::testing::Values(Scheme::sticks, Scheme::buttons,
                                                              Scheme::tilt, Scheme::wheel),
                                            ::testing::Bool()),
                         [](const auto& info) {
                             return std::string(scheme_name(std::get<0>(info.param))) +
                                    (std::get<1>(info.param) ? "_traffic_car" : "_own_car");
                         });

// On foot the same axis turns the walker: the device's lean must not.
TEST(TiltSchemeTest, SteersOnlyWhileTheCarsControlsShow) {
    SchemeScene s;
    ASSERT_TRUE(s.start(Scheme::tilt, false));
    // A lean of 20 steers (20 - 3) / 22, about 0.77. It is never levelled in this test, so all
    // three readings below come from the same lean.
    s.input().set_tilt(20.0f);
    s.frames(2);
    EXPECT_GT(s.input().axis("Horizontal"), 0.5f) << "driving";
    ASSERT_EQ(engine::press_control(s.world(), "GetOutVehicle"), "");
    s.frames(2);
    EXPECT_EQ(s.input().axis("Horizontal"), 0.0f) << "on foot";
    s.seconds(3.1f);  // the lockout
    ASSERT_EQ(engine::press_control(s.world(), "GetInVehicle"), "");
    s.frames(2);
    EXPECT_GT(s.input().axis("Horizontal"), 0.5f) << "back at the wheel";
}

struct SensitivityCase {
    Scheme scheme;
    float sensitivity;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// SensitivityCase; otherwise a failure would print the raw bytes of the struct.
void PrintTo(const SensitivityCase& c, std::ostream* os) {
    *os << scheme_name(c.scheme) << " x" << c.sensitivity;
}

class SteerSensitivityTest : public ::testing::TestWithParam<SensitivityCase> {};

// Half a turn of each scheme's steering (RIGHT: its fixed share) times the
// sensitivity reaches the steering axis, held to full lock.
TEST_P(SteerSensitivityTest, ScalesWhatTheSchemeSteers) {
    const SensitivityCase c = GetParam();
    SchemeScene s;
    ASSERT_TRUE(s.start(c.scheme, false, c.sensitivity));
    // Confirms that the saved setting has reached the manager, so a mismatch further down points
    // at the scaling and not at the loading.
    ASSERT_FLOAT_EQ(DrivingScheme::manager->steer_sensitivity, c.sensitivity);
    const glm::vec2 at = s.steer_right(c.scheme, 0.5f);
    // What the scheme gives before scaling. Stick and wheel are read from their live components,
    // while the button and tilt shares are known beforehand.
    float raw = 0.0f;
    switch (c.scheme) {
        case Scheme::sticks:
            raw =
                s.scene.at(s.panel + "/steer")->get_component<engine::OnScreenJoystick>()->value.x;
            break;
        case Scheme::buttons:
            raw = DrivingScheme::kButtonSteer;
            break;
        case Scheme::tilt:
            raw = 0.5f;
            break;
        case Scheme::wheel:
            raw = s.scene.at(s.panel + "/steer_wheel/wheel")
                      ->get_component<game::SteeringWheel>()
                      ->steer();
            break;
    }
    // With a raw value of zero the comparison below would hold for any sensitivity.
    ASSERT_GT(raw, 0.2f);
    // Only the upper limit is needed because the steering is to the right. Tilt at 1.5 gives 0.5 *
    // 1.5 = 0.75, below the limit.
    EXPECT_NEAR(s.input().axis("Horizontal"), std::min(raw * c.sensitivity, 1.0f), 1e-4f);
    s.let_go_of_steering(c.scheme, at);
    s.frames(1);
    // The wheel returns over several frames, whereas the other schemes read zero at once.
    if (c.scheme == Scheme::wheel) s.seconds(0.5f);  // springing back
    EXPECT_EQ(s.input().axis("Horizontal"), 0.0f) << "let go, straight again";
}

INSTANTIATE_TEST_SUITE_P(
    Sensitivities, SteerSensitivityTest,
    ::testing::Values(SensitivityCase{Scheme::sticks, 2.0f}, SensitivityCase{Scheme::buttons, 0.5f},
                      SensitivityCase{Scheme::buttons, 2.0f}, SensitivityCase{Scheme::tilt, 1.5f},
                      SensitivityCase{Scheme::wheel, 0.5f}, SensitivityCase{Scheme::wheel, 1.0f}),
    [](const auto& info) {
        // Multiplying by 100 keeps the decimal point out of the name, so 0.5 becomes x50. The
        // number also tells the two cases of the same scheme apart.
        return std::string(scheme_name(info.param.scheme)) + "_x" +
               std::to_string(static_cast<int>(info.param.sensitivity * 100));
    });

}  // namespace
