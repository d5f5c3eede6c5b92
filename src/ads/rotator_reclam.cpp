/*
 * Turns requests for an ad into calls on the reclam_controller found on the same object. Two
 * requests are class-wide flags that ad_request raises from anywhere; the third belongs to one
 * instance and is raised by Reclam_Get_in_car. update() polls the three once a frame, makes one
 * random draw for each raised flag and lowers it whatever the draw gave. Requests of one kind
 * raised between two frames therefore count as one.
 */
#include "ads/rotator_reclam.h"

#include <string>

#include "ads/reclam_controller.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/shared_values.h"
#include "platform/core/world.h"
#include "shared/ad_request.h"
#include "shared/value_groups.h"

namespace game {

bool rotator_reclam::reclam_on_easy = false;
bool rotator_reclam::reclam_on_hard = false;
const engine::SharedValue requests[] = {
    {rotator_reclam::reclam_on_easy, "rotator_reclam::reclam_on_easy", value_group::kSession},
    {rotator_reclam::reclam_on_hard, "rotator_reclam::reclam_on_hard", value_group::kSession},
};

// Raising a flag is all that happens here, so the caller needs no rotator at hand and no ad starts
// inside its call.
void ad_request::ask_chance() { rotator_reclam::reclam_on_easy = true; }
void ad_request::ask_now() { rotator_reclam::reclam_on_hard = true; }

void rotator_reclam::describe(engine::ClassBuilder<rotator_reclam>& c) {
    c.class_value("reclam_on_easy", &rotator_reclam::reclam_on_easy)
        .class_value("reclam_on_hard", &rotator_reclam::reclam_on_hard)
        .field("reclam_on_car", &rotator_reclam::reclam_on_car)
        .field("random_easy_reclam", &rotator_reclam::random_easy_reclam)
        .field("random_hard_reclam", &rotator_reclam::random_hard_reclam)
        .operation("Reclam_Get_in_car", &rotator_reclam::Reclam_Get_in_car);
}

void rotator_reclam::start() {
    // Requests raised before this scene started (the flags outlive a reload) are dropped.
    reclam_on_easy = false;
    reclam_on_car = false;
    reclam_on_hard = false;
}

void rotator_reclam::Reclam_Get_in_car() { reclam_on_car = true; }

void rotator_reclam::update() {
    // Looked up anew each frame, so flags left raised while there was no controller are drawn in
    // the first frame that finds one.
    reclam_controller* controller = get_component<reclam_controller>();
    if (!controller) {
        // A configuration fault of the scene: say it once, then leave the requests alone.
        if (!missing_reported_) {
            engine::log::write("rotator_reclam on " + game_object().path() +
                               ": no reclam_controller on the same object");
        }
        missing_reported_ = true;
        return;
    }
    engine::Random& random = world().random();
    // All three in this order in one frame; the first accepted show's
    // cooldown refuses the later ones.
    if (reclam_on_car) {
        random_easy_reclam = random.range(1, 4);
        engine::log::write("ADS Random get in car" + std::to_string(random_easy_reclam));
        // A draw of 2 is the one that shows an ad; a 1, for example, just uses up the request.
        if (random_easy_reclam == 2) {
            controller->ShowADS();
            engine::log::write("ads_get_in_car");
        }
        reclam_on_car = false;
    }
    if (reclam_on_easy) {
        random_easy_reclam = random.range(0, 100);
        engine::log::write(std::to_string(random_easy_reclam));
        // Draws of 0 to 29 go to ShowADS and draws from 71 up to ShowFirstNetworkAd. The 41 values
        // between show nothing: a 50 lowers the flag and no more.
        if (random_easy_reclam <= 29) {
            controller->ShowADS();
        } else if (random_easy_reclam >= 71) {
            controller->ShowFirstNetworkAd();
        }
        reclam_on_easy = false;
    }
    if (reclam_on_hard) {
        random_hard_reclam = random.range(0, 100);
        // Unlike the easy draw this one has no empty band: 35 goes to ShowFirstNetworkAd, 36 to
        // ShowADS.
        if (random_hard_reclam <= 35) {
            controller->ShowFirstNetworkAd();
        } else {
            controller->ShowADS();
        }
        reclam_on_hard = false;
    }
}

}  // namespace game
