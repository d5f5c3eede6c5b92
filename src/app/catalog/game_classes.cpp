/*
 * Builds the catalog that ties component classes to the names scene files use for them, the
 * platform's classes first and the game's after. It also hands the platform two lookup functions,
 * through which it reaches the game's population controller and the driver's current controls
 * without knowing the game's types. A new component class needs its header included above and a
 * line in register_game_classes before a scene can name it.
 */
#include "app/catalog/game_classes.h"

#include "ads/rate_game.h"
#include "ads/reclam_contr_ya.h"
#include "ads/reclam_contr_ya_rewarded.h"
#include "ads/reclam_controller.h"
#include "ads/rotator_reclam.h"
#include "control/back_key.h"
#include "control/camera_feel.h"
#include "control/camera_views.h"
#include "control/driving_scheme.h"
#include "control/game_control.h"
#include "control/gamepad_controls.h"
#include "control/player_on_foot.h"
#include "control/steering_wheel.h"
#include "economy/buy_effect.h"
#include "economy/car_change.h"
#include "economy/menugarage.h"
#include "economy/moneta.h"
#include "economy/money.h"
#include "map/minimap.h"
#include "missions/mission_contacts.h"
#include "missions/mission_marker.h"
#include "missions/mission_runner.h"
#include "platform/platform_classes.h"
#include "platform/traffic/population.h"
#include "population/ai_character_control.h"
#include "population/ai_contoller.h"
#include "population/destroy_far_object.h"
#include "population/pedestrian_effects.h"
#include "population/spawner2.h"
#include "progress/run_records.h"
#include "scene/combine_children.h"
#include "scene/effects.h"
#include "scene/first_drive_hints.h"
#include "scene/hud.h"
#include "scene/scene_flow.h"
#include "scene/ui_ratio_size.h"
#include "settings_screen/settings_menu.h"
#include "settings_screen/settings_screen.h"
#include "vehicle/aicar_randomcolor.h"
#include "vehicle/blackout_display.h"
#include "vehicle/car_live.h"
#include "vehicle/crash_feedback.h"
#include "vehicle/evacuation.h"
#include "vehicle/fall_guard.h"
#include "vehicle/gameover_cover.h"
#include "vehicle/migalka.h"
#include "vehicle/stolb_rb_destroy.h"
#include "vehicle/water_splash.h"

namespace game {
namespace {

// Reads the manager at each call instead of keeping a pointer from registration time, so a
// controller that is replaced later is picked up. The result is passed on unchecked: a null
// manager gives the caller a null population. What the manager holds must stay convertible to
// engine::Population.
engine::Population* population_controller() { return AIContoller::manager.get(); }

// Copies the driver's controls into a relay by value, so the result is a snapshot of the moment of
// the call and does not follow later changes. No hub gives an empty optional, which lets the
// caller tell "nobody to ask" from a hub whose controls are all at zero.
std::optional<engine::DriverRelay> hub_relay() {
    const GameControl* hub = GameControl::manager.get();
    if (!hub) return std::nullopt;
    engine::DriverRelay relay;
    // The platform's relay is given two modes here: touch stays touch, and whatever else
    // controlMode holds becomes simple. A new ControlMode value would fall under simple until it
    // is given a case of its own.
    relay.mode = hub->controlMode == ControlMode::touch ? engine::DriverRelay::Mode::touch
                                                        : engine::DriverRelay::Mode::simple;
    // The mode comes from the hub object, but these values are class-wide and could be read
    // without one. The early return above keeps values left in them from being relayed while no
    // hub exists.
    relay.accel_fwd = GameControl::accelFwd;
    relay.accel_back = GameControl::accelBack;
    relay.steer_amount = GameControl::steerAmount;
    relay.brake = GameControl::brake;
    relay.shift = GameControl::shift;
    return relay;
}

}  // namespace

// GameSession calls this while it constructs its world, so the names are in the registry before
// the world receives it.
void register_game_classes(engine::ClassRegistry& registry) {
    engine::register_platform_classes(registry);
    // The traffic system finds the population controller and the hub's relay here.
    engine::set_population_lookup(&population_controller);
    // Both lookups are set through free functions and not on the registry, so filling a second
    // registry sets the same two functions again.
    engine::set_relay_lookup(&hub_relay);

    // Player control and cameras
    registry.add<CamManager>("CamManager");
    // The type and its text are separate to the compiler: nothing checks that they agree. When a
    // class is renamed in C++, keeping the old text keeps the scene files that use it loading.
    registry.add<GameControl>("GameControl");
    registry.add<PlayerOnFoot>("PlayerOnFoot");
    registry.add<GamepadControls>("GamepadControls");
    registry.add<BackKey>("BackKey");
    registry.add<DrivingScheme>("DrivingScheme");
    registry.add<SteeringWheel>("SteeringWheel");
    registry.add<PlayerWalker>("PlayerWalker");
    registry.add<cabina_camera>("cabina_camera");
    registry.add<Layer_Distance>("Layer_Distance");
    registry.add<CommonOnScreenControl>("CommonOnScreenControl");
    registry.add<Cockpit_Camera>("Cockpit_Camera");
    registry.add<Wheel_Camera>("Wheel_Camera");
    registry.add<camera_feel>("camera_feel");

    // Economy and garage
    registry.add<money>("money");
    registry.add<moneta>("moneta");
    registry.add<money_ring_destroy>("money_ring_destroy");
    registry.add<menugarage>("menugarage");
    registry.add<CarChange>("CarChange");
    registry.add<buy_effect>("buy_effect");

    // Vehicle condition and world hazards
    registry.add<car_live>("car_live");
    registry.add<evacuation>("evacuation");
    registry.add<FallGuard>("FallGuard");
    registry.add<blackout_display>("blackout_display");
    registry.add<stolb_RB_Destroy>("stolb_RB_Destroy");
    registry.add<Migalka>("Migalka");
    registry.add<AIcar_randomcolor>("AIcar_randomcolor");
    registry.add<crash_feedback>("crash_feedback");
    registry.add<breakaway_base>("breakaway_base");
    registry.add<water_splash>("water_splash");
    registry.add<gameover_cover>("gameover_cover");

    // Records and the run's summary
    registry.add<RunRecords>("RunRecords");

    // Missions
    registry.add<mission_marker>("mission_marker");
    registry.add<mission_runner>("mission_runner");
    registry.add<mission_contacts>("mission_contacts");

    // Population
    registry.add<AIContoller>("AIContoller");
    // The text follows the class's spelling letter for letter. Tidying it here alone would leave a
    // scene that uses the present spelling with a name the catalog does not hold.
    registry.add<DestroyFarObject>("DestroyFarObject");
    registry.add<AICharacterControl>("AICharacterControl");
    registry.add<pedestrian_effects>("pedestrian_effects");
    registry.add<Spawner2>("Spawner2");

    // Scene flow and presentation
    registry.add<play>("play");
    registry.add<loadlevel>("loadlevel");
    registry.add<UI_ratio_size>("UI_ratio_size");
    registry.add<SettingsMenu>("SettingsMenu");
    registry.add<SettingsScreen>("SettingsScreen");
    registry.add<blood>("blood");
    registry.add<hit_effect_destroy>("hit_effect_destroy");
    registry.add<shot_fire_effect>("shot_fire_effect");
    registry.add<splash_effect>("splash_effect");
    registry.add<ico_lookrotation>("ico_lookrotation");
    registry.add<Miss_check_rotate>("Miss_check_rotate");
    registry.add<Parent_to_Object>("Parent_to_Object");
    registry.add<CombineChildren>("CombineChildren");
    registry.add<speedometer>("speedometer");
    registry.add<cooldown_display>("cooldown_display");
    registry.add<repair_indicator>("repair_indicator");
    registry.add<pause_overlay>("pause_overlay");
    registry.add<toggle_state>("toggle_state");
    registry.add<Minimap>("Minimap");
    registry.add<first_drive_hints>("first_drive_hints");

    // Advertising and rating
    registry.add<rotator_reclam>("rotator_reclam");
    // rotator_reclam asks its own object for this class every frame and drops into its error path
    // without it, so an object that carries the rotator needs both entries.
    registry.add<reclam_controller>("reclam_controller");
    registry.add<Reclam_contr_ya>("Reclam_contr_ya");
    registry.add<Reclam_contr_ya_rewarded>("Reclam_contr_ya_rewarded");
    registry.add<RateGame>("RateGame");
}

}  // namespace game
