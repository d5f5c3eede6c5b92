/*
 * Writes a garage scene as JSON text and loads it into a test world, with short accessors for
 * looking at the result. Component fields in the text refer to objects by path, so renaming or
 * moving an object means changing each path that leads to it. A test built on Fixture sets its
 * stored values, calls open(), and only then uses the accessors, which look their object up again
 * on each call.
 */
#pragma once

// A small garage: the main camera with its view switcher and hand-over, the
// player's car with three wheel sets, the showroom copy, the garage lights,
// both interfaces with every label, and the garage screen itself.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ads/rotator_reclam.h"
#include "control/camera_views.h"
#include "economy/car_change.h"
#include "economy/menugarage.h"
#include "economy/money.h"
#include "platform/audio/audio_source.h"
#include "platform/cameras/follow_camera.h"
#include "platform/core/world.h"
#include "platform/render/camera.h"
#include "platform/ui/ui_components.h"
#include "platform/vehicle/vehicle_controller.h"
#include "support/game_world.h"

namespace garage_scene {

// Indexed by level: kTorque[2] is 300, the same as EngineTorqueLvl_2 in the scene text. The
// numbers are written out in both places and have to change together.
inline constexpr float kTorque[] = {100, 200, 300, 400};
// Paired in the same way with the MaxSpeedLvl fields of the scene text.
inline constexpr float kSpeed[] = {50, 60, 70, 80};

// The text "untouched" lets a test tell a label the code has written from one it never reached.
// The name goes in unescaped, so it can't contain quotes or backslashes.
inline std::string label(const std::string& name) {
    return R"({"name": ")" + name + R"(", "components": {"UIText": {"text": "untouched"}}})";
}

inline std::string scene_json() {
    std::string labels;
    // The same names appear in the loop that fills garage_fields. A name added only there would
    // give a path with no object behind it.
    for (const char* name :
         {"money_text", "crystal_text", "money_menu_text", "crystal_menu_text", "killmeter_text",
          "engine_price_text", "engine_lvl_text", "trans_price_text", "trans_lvl_text",
          "wheel_price_text", "wheel_lvl_text", "color_price_text", "exchange_text_ok",
          "exchange_text_no_money"}) {
        labels += label(name) + ",";
    }
    // JSON allows no comma after the last element. The list above is never empty, so there is a
    // comma to remove.
    labels.pop_back();
    std::string wheel_sets;
    // This piece goes into the scene twice, under the car and under the showroom, so both
    // car/wheels0/fl and showroom/wheels0/fl exist.
    for (int n = 0; n < 3; ++n) {
        const std::string s = std::to_string(n);
        wheel_sets += R"({"name": "wheels)" + s + R"(", "children": [{"name": "fl"}, {"name": "fr"},
            {"name": "rl"}, {"name": "rr"}, {"name": "extra"}]},)";
    }
    wheel_sets.pop_back();
    std::string sets;
    // Builds the controller's wheel fields, which point only at the car's own wheels: for n = 1,
    // "set1_front_left" becomes "car/wheels1/fl". The trailing comma stays, because engine_torque
    // follows in the same object.
    for (int n = 0; n < 3; ++n) {
        const std::string s = "set" + std::to_string(n) + "_";
        const std::string w = "car/wheels" + std::to_string(n) + "/";
        sets += "\"" + s + "front_left\": \"" + w + "fl\", \"" + s + "front_right\": \"" + w +
                "fr\", \"" + s + "rear_left\": \"" + w + "rl\", \"" + s + "rear_right\": \"" + w +
                "rr\", \"" + s + "extra_rear_wheels\": [\"" + w + "extra\"], ";
    }
    // Ends without a comma, since the loop below puts one in front of each label field it adds.
    std::string garage_fields = R"(
        "car01": "car", "car01garage": "showroom", "target": "pivot",
        "cargarage": "showroom/frame", "mobileControl": "mobile",
        "wheels0": "car/wheels0", "wheels1": "car/wheels1", "wheels2": "car/wheels2",
        "wheels0garage": "showroom/wheels0", "wheels1garage": "showroom/wheels1",
        "wheels2garage": "showroom/wheels2",
        "camera": "Main Camera", "garage_light": "garage_light",
        "Day_light_for_garage": "day_light", "car01mat": "car_paint_red",
        "Button_turn_cam_left": "ui_garage/left", "Button_turn_cam_right": "ui_garage/right",
        "ui_game": "ui_game", "ui_garage": "ui_garage",
        "panel_addcoins": "ui_garage/addcoins",
        "panel_addcoins_watchvideo": "ui_garage/watchvideo",
        "panel_exchange": "ui_garage/exchange",
        "panel_engine_price": "ui_garage/engine_tag", "panel_trans_price": "ui_garage/trans_tag",
        "panel_wheel_price": "ui_garage/wheel_tag",
        "click": "click",
        "EngineTorqueLvl_0": 100, "EngineTorqueLvl_1": 200, "EngineTorqueLvl_2": 300,
        "EngineTorqueLvl_3": 400,
        "MaxSpeedLvl_0": 50, "MaxSpeedLvl_1": 60, "MaxSpeedLvl_2": 70, "MaxSpeedLvl_3": 80)";
    for (const char* name :
         {"money_text", "crystal_text", "money_menu_text", "crystal_menu_text", "killmeter_text",
          "engine_price_text", "engine_lvl_text", "trans_price_text", "trans_lvl_text",
          "wheel_price_text", "wheel_lvl_text", "color_price_text", "exchange_text_ok",
          "exchange_text_no_money"}) {
        garage_fields += std::string(", \"") + name + "\": \"labels/" + name + "\"";
    }
    // The car starts with torque 1 and speed 2, which match no level in the tables, so a test can
    // see whether the garage has set them. The day light starts inactive for the same kind of
    // check.
    return R"({"objects": [
      {"name": "Main Camera", "position": [1, 2, 3], "components": {
        "Camera": {}, "FollowCamera": {"rotation_damping": 5},
        "CamManager": {}, "CarChange": {"car01": "car", "cargarage": "showroom/frame",
                                        "menugarage": "garage", "size": 6}}},
      {"name": "car", "position": [0, 0, 0], "components": {"VehicleController": {)" +
           sets + R"("engine_torque": 1, "max_speed": 2, "control": true}},
       "children": [)" +
           wheel_sets + R"(]},
      {"name": "showroom", "position": [0, 0, 0], "children": [{"name": "frame"}, )" +
           wheel_sets + R"(]},
      {"name": "pivot"}, {"name": "mobile"}, {"name": "garage_light"},
      {"name": "day_light", "active": false},
      {"name": "ui_game"},
      {"name": "ui_garage", "children": [{"name": "left"}, {"name": "right"},
        {"name": "addcoins"}, {"name": "watchvideo"}, {"name": "exchange"},
        {"name": "engine_tag"}, {"name": "trans_tag"}, {"name": "wheel_tag"}]},
      {"name": "labels", "children": [)" +
           labels + R"(]},
      {"name": "garage", "components": {
        "AudioSource": {"play_on_awake": false},
        "menugarage": {)" +
           garage_fields + R"(}}}
    ]})";
}

// The scene above in the game's test world, with an empty wallet.
class Fixture : public ::testing::Test {
protected:
    // The balance is class-wide and outlives a test, so an earlier one could leave its money here.
    // SetUp runs before the test body, which may still set another balance ahead of open().
    void SetUp() override { game::money::money1 = 0.0f; }

    // Builds the scene and runs its first frame; stored values go in before.
    void open() {
        fixture.build(scene_json());
        fixture.frames(1);
        // Silences anything the first frame played, so that clicked() reports only later sounds.
        source()->stop();
    }

    // An object by its path from the roots, active or not.
    engine::GameObject& find(const std::string& path) {
        if (engine::GameObject* object = fixture.at(path)) return *object;
        // Records the failure without ending the test. The first object is returned just to have a
        // valid reference, so later failures in the same test may only follow from this one.
        ADD_FAILURE() << "no object " << path;
        return *fixture.world().objects_in_hierarchy_order().front();
    }
    // Reads the object's own switch, so a panel counts as shown even while ui_garage above it is
    // inactive.
    bool shown(const std::string& path) { return find(path).active_self(); }
    game::menugarage& garage() { return *find("garage").get_component<game::menugarage>(); }
    engine::AudioSource* source() { return find("garage").get_component<engine::AudioSource>(); }
    engine::VehicleController& car() {
        return *find("car").get_component<engine::VehicleController>();
    }
    game::CamManager& cam() { return *find("Main Camera").get_component<game::CamManager>(); }
    engine::Camera& camera() { return *find("Main Camera").get_component<engine::Camera>(); }
    // Returns a reference to the label's own string, so copy it when comparing the text before and
    // after a change.
    const std::string& text(const std::string& label_name) {
        return find("labels/" + label_name).get_component<engine::UIText>()->text;
    }
    // Whether the last handler made the click sound; clears it for the next one.
    bool clicked() {
        // Read before stop(), which ends the playing this checks for. The clip is compared too,
        // because another sound on the same source isn't a click.
        const bool played = source()->is_playing() && source()->clip == garage().click;
        source()->stop();
        return played;
    }

    testing_support::GameWorld fixture;
};

}  // namespace garage_scene
