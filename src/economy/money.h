#pragma once

#include "platform/core/class_registry.h"
#include "platform/core/component.h"
#include "shared/update_order.h"

namespace engine {
class PrefStore;
}

namespace game {

// The wallet: owns both balances, restores them before its first frame, keeps
// them inside their caps and saves them every 10 s of game time.
class money : public engine::Component {
public:
    static constexpr float kSaveInterval = 10.0f;  // [Units: s of game time]
    static constexpr float kMoneyCap = 99999.0f;
    static constexpr float kCrystalCap = 99.0f;
    static constexpr int kUpdateOrder = update_order::kWallet;

    // Class-wide: other components change these directly.
    static float money1;    // [Limit: 0..99999 after the wallet's frame]
    static float crystal1;  // [Limit: 0..99 after the wallet's frame]

    float save_time = 0.0f;  // [Units: s] until the next periodic save

    static void describe(engine::ClassBuilder<money>& c);
    // Writes both balances now (the periodic save, and leaving the game).
    static void save(engine::PrefStore& prefs);

    void start();
    void update();
};

}  // namespace game
