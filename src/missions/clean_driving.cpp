#include "missions/clean_driving.h"

#include <cmath>

namespace game {

CleanDriving::CleanDriving(float duration) : duration_(duration) {}

void CleanDriving::begin(const MissionFrame& frame) {
    hits_at_start_ = frame.hits;
    distance_ = 0.0f;
}

MissionStatus CleanDriving::step(const MissionFrame& frame) {
    distance_ = frame.distance;
    if (frame.hits > hits_at_start_) return MissionStatus::kFailed;
    return frame.elapsed >= duration_ ? MissionStatus::kCompleted : MissionStatus::kRunning;
}

std::string CleanDriving::progress_text() const {
    return "CLEAN " + std::to_string(static_cast<int>(std::lround(distance_))) + " m";
}

std::string CleanDriving::target_text() const { return "HIT NOTHING"; }

}  // namespace game
