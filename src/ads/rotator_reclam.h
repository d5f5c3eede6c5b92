#pragma once

#include "platform/core/class_registry.h"
#include "platform/core/component.h"

namespace game {

// The ad trigger. Any component asks for an interstitial by raising one of
// the class-wide flags; once a frame the trigger turns them into draws that
// pick nothing, the second network (ShowADS) or the first network
// (ShowFirstNetworkAd) on the reclam_controller of its own object.
class rotator_reclam : public engine::Component {
public:
    static bool reclam_on_easy;  // a chance of an interstitial
    static bool reclam_on_hard;  // an interstitial now

    bool reclam_on_car = false;  // the player got into the car
    int random_easy_reclam = 0;  // last get-in-car or easy draw
    int random_hard_reclam = 0;  // last hard draw

    static void describe(engine::ClassBuilder<rotator_reclam>& c);

    void start();
    void update();

    // Bound to the player's getting into the car.
    void Reclam_Get_in_car();

private:
    bool missing_reported_ = false;
};

}  // namespace game
