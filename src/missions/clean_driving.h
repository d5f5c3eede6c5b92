#pragma once

#include "missions/mission_kind.h"

namespace game {

// Drive for the whole time without hitting anything or anyone, covering at
// least a given distance; the record is the distance covered.
class CleanDriving : public MissionKind {
public:
    CleanDriving(float duration, float min_distance);

    void begin(const MissionFrame& frame) override;
    MissionStatus step(const MissionFrame& frame) override;
    std::string progress_text() const override;
    std::string target_text() const override;
    std::string failure_text() const override;
    float score() const override { return distance_; }

private:
    float duration_;
    float min_distance_;  // [Units: m] covered by the end
    bool hit_ = false;
    int hits_at_start_ = 0;
    float distance_ = 0.0f;
};

}  // namespace game
