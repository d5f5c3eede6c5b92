#pragma once

#include "missions/mission_kind.h"

namespace game {

// As many coins as the player can collect in one district before the time
// is up; enough of them completes it.
class CoinRush : public MissionKind {
public:
    CoinRush(int target, float time_limit);

    void begin(const MissionFrame& frame) override;
    MissionStatus step(const MissionFrame& frame) override;
    std::string progress_text() const override;
    std::string target_text() const override;
    std::string failure_text() const override;
    float score() const override { return static_cast<float>(coins_); }

private:
    int target_;
    float time_limit_;
    int coins_ = 0;
};

}  // namespace game
