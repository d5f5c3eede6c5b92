#include "app/catalog/game_classes.h"

#include "ads/rate_game.h"
#include "ads/reclam_contr_ya.h"
#include "ads/reclam_contr_ya_rewarded.h"
#include "ads/reclam_controller.h"
#include "ads/rotator_reclam.h"
#include "control/camera_views.h"
#include "economy/car_change.h"
#include "economy/menugarage.h"
#include "economy/moneta.h"
#include "economy/money.h"
#include "platform/platform_classes.h"
#include "scene/combine_children.h"
#include "scene/effects.h"
#include "scene/scene_flow.h"
#include "scene/ui_ratio_size.h"
#include "vehicle/aicar_randomcolor.h"
#include "vehicle/blackout_display.h"
#include "vehicle/car_live.h"
#include "vehicle/evacuation.h"
#include "vehicle/fall_guard.h"
#include "vehicle/migalka.h"
#include "vehicle/stolb_rb_destroy.h"

namespace game {

void register_game_classes(engine::ClassRegistry& registry) {
    engine::register_platform_classes(registry);

    // Player control and cameras
    registry.add<CamManager>("CamManager");
    registry.add<cabina_camera>("cabina_camera");
    registry.add<Layer_Distance>("Layer_Distance");
    registry.add<CommonOnScreenControl>("CommonOnScreenControl");
    registry.add<Cockpit_Camera>("Cockpit_Camera");
    registry.add<Wheel_Camera>("Wheel_Camera");

    // Economy and garage
    registry.add<money>("money");
    registry.add<moneta>("moneta");
    registry.add<money_ring_destroy>("money_ring_destroy");
    registry.add<menugarage>("menugarage");
    registry.add<CarChange>("CarChange");

    // Vehicle condition and world hazards
    registry.add<car_live>("car_live");
    registry.add<evacuation>("evacuation");
    registry.add<FallGuard>("FallGuard");
    registry.add<blackout_display>("blackout_display");
    registry.add<stolb_RB_Destroy>("stolb_RB_Destroy");
    registry.add<Migalka>("Migalka");
    registry.add<AIcar_randomcolor>("AIcar_randomcolor");

    // Scene flow and presentation
    registry.add<play>("play");
    registry.add<loadlevel>("loadlevel");
    registry.add<UI_ratio_size>("UI_ratio_size");
    registry.add<blood>("blood");
    registry.add<hit_effect_destroy>("hit_effect_destroy");
    registry.add<shot_fire_effect>("shot_fire_effect");
    registry.add<ico_lookrotation>("ico_lookrotation");
    registry.add<Miss_check_rotate>("Miss_check_rotate");
    registry.add<Parent_to_Object>("Parent_to_Object");
    registry.add<CombineChildren>("CombineChildren");

    // Advertising and rating
    registry.add<rotator_reclam>("rotator_reclam");
    registry.add<reclam_controller>("reclam_controller");
    registry.add<Reclam_contr_ya>("Reclam_contr_ya");
    registry.add<Reclam_contr_ya_rewarded>("Reclam_contr_ya_rewarded");
    registry.add<RateGame>("RateGame");
}

}  // namespace game
