#pragma once

#include "missions/mission_kind.h"

namespace game {

// Drive for the whole time without hitting anything or anyone; the record
// is the distance covered.
class CleanDriving : public MissionKind {
public:
    explicit CleanDriving(float duration);

    void begin(const MissionFrame& frame) override;
    MissionStatus step(const MissionFrame& frame) override;
    std::string progress_text() const override;
    std::string target_text() const override;
    float score() const override { return distance_; }

private:
    float duration_;
    int hits_at_start_ = 0;
    float distance_ = 0.0f;
};

}  // namespace game
