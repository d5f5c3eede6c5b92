#pragma once

// The ads object of the game scene (trigger, controller, both second-network
// loaders) with the watch-video label, and the rate prompt with its panel, on
// the simulated networks. The probe address points at a closed loopback port
// unless a test sets a server, so nothing leaves this machine.

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "ads/rate_game.h"
#include "ads/reclam_contr_ya.h"
#include "ads/reclam_contr_ya_rewarded.h"
#include "ads/reclam_controller.h"
#include "ads/rotator_reclam.h"
#include "economy/money.h"
#include "platform/ads/ad_networks.h"
#include "platform/core/random.h"
#include "platform/net/http_get.h"
#include "platform/settings/settings.h"
#include "platform/ui/ui_components.h"
#include "support/game_world.h"
#include "support/https_server.h"

namespace ads_rig {

inline constexpr float kDt = 1.0f / 60.0f;

inline const char* kSceneJson = R"({"objects": [
  {"name": "label", "components": {"UIText": {"text": "untouched"}}},
  {"name": "Ads", "components": {
    "rotator_reclam": {},
    "reclam_controller": {"text_whatchvideo": "label"},
    "Reclam_contr_ya": {},
    "Reclam_contr_ya_rewarded": {}}},
  {"name": "panel_rate"},
  {"name": "Rate", "components": {"RateGame": {"Panel_Rate": "panel_rate"}}}
]})";

// A seed whose generator gives `draws` first, each drawn from its [min, max) range.
struct Draw {
    int min, max, value;
};
inline std::uint64_t seed_for(std::initializer_list<Draw> draws) {
    for (std::uint64_t seed = 1; seed < 50'000'000; ++seed) {
        engine::Random random(seed);
        bool all = true;
        for (const Draw& d : draws) {
            if (random.range(d.min, d.max) != d.value) {
                all = false;
                break;
            }
        }
        if (all) return seed;
    }
    ADD_FAILURE() << "no seed gives those draws";
    return 1;
}

class AdsRig {
public:
    explicit AdsRig(const engine::AdBehaviour& behaviour = quick()) {
        engine::Settings& s = settings();
        s.probe_url = "https://127.0.0.1:" + std::to_string(testing_support::closed_port()) + "/";
        s.ads_first_placement = "Interstitial_test";
        networks().configure(behaviour);
        networks().overlay().set_auto_close(true);
    }

    // Loads fast and shows short ads: the start-up interstitial is up from
    // 0.5 s to 1.5 s.
    static engine::AdBehaviour quick() {
        engine::AdBehaviour b;
        b.load_seconds = 0.5f;
        b.init_seconds = 0.2f;
        b.show_seconds = 1.0f;
        return b;
    }

    void build() { t.build(kSceneJson); }

    engine::World& world() { return t.world(); }
    engine::Settings& settings() { return world().service<engine::RunSettings>().values; }
    engine::AdNetworks& networks() { return world().service<engine::AdNetworks>(); }
    engine::Net& net() { return world().service<engine::Net>(); }
    engine::AdOverlay& overlay() { return networks().overlay(); }

    engine::GameObject& ads() { return *world().find("Ads"); }
    game::rotator_reclam& rotator() { return *ads().get_component<game::rotator_reclam>(); }
    game::reclam_controller& controller() {
        return *ads().get_component<game::reclam_controller>();
    }
    game::Reclam_contr_ya& interstitials() { return *ads().get_component<game::Reclam_contr_ya>(); }
    game::Reclam_contr_ya_rewarded& rewarded() {
        return *ads().get_component<game::Reclam_contr_ya_rewarded>();
    }
    game::RateGame& rate() { return *world().find("Rate")->get_component<game::RateGame>(); }
    engine::GameObject& rate_panel() { return *rate().Panel_Rate; }
    std::string label() { return world().find("label")->get_component<engine::UIText>()->text; }

    // Runs frames until the start-up interstitial has come and gone and the
    // one asked for on its dismissal has loaded.
    void past_startup_ad() {
        t.run_for(1.6, kDt);
        while (!interstitials().interstitial->is_loaded() && world().time().time < 5.0) {
            t.frames(1, kDt);
        }
        ASSERT_FALSE(overlay().up());
        ASSERT_TRUE(interstitials().interstitial->is_loaded());
    }

    testing_support::LogCapture log;
    testing_support::GameWorld t;
};

}  // namespace ads_rig
