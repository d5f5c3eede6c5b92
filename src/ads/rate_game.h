#pragma once

#include "platform/core/class_registry.h"
#include "platform/core/component.h"
#include "platform/core/handle.h"

namespace game {

// The rate prompt: after a wait, a chance call may open the rate panel; rate
// now opens the store page, later waits 400 s, off never asks again. Rating
// or switching off is remembered under "save_rate".
class RateGame : public engine::Component {
public:
    static constexpr float kFirstWait = 30.0f;   // [Units: s]
    static constexpr float kLaterWait = 400.0f;  // [Units: s]
    static constexpr int kOpenFrom = 76;         // draws 76..99 of 0..99 open the panel

    bool rate_saved = false;
    bool rate_ready = false;
    float rate_first_timer = kFirstWait;  // [Units: s]
    engine::Handle<engine::GameObject> Panel_Rate;

    static void describe(engine::ClassBuilder<RateGame>& c);

    void start();
    void update();

    void RateOpenPanel_randomChance();
    void RateClosePanel_Later();
    void RateClosePanel_Off();
    void RateAndReview();

private:
    void hide_panel();
};

}  // namespace game
