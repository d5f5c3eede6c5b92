/*
 * Judges a timed drive by hits and distance. step() copies the distance and compares the hit count
 * with the one begin() stored, and the texts and score read those results.
 */
#include "missions/clean_driving.h"

#include <cmath>

namespace game {

CleanDriving::CleanDriving(float duration, float min_distance)
    : duration_(duration), min_distance_(min_distance) {}

void CleanDriving::begin(const MissionFrame& frame) {
    // The frame's count may already be above 0: with 7 at the start, 7 still passes and 8 fails.
    hits_at_start_ = frame.hits;
    distance_ = 0.0f;
    hit_ = false;
}

MissionStatus CleanDriving::step(const MissionFrame& frame) {
    distance_ = frame.distance;
    hit_ = frame.hits > hits_at_start_;
    // Tested before the time, so a hit on the last frame still fails.
    if (hit_) return MissionStatus::kFailed;
    if (frame.elapsed < duration_) return MissionStatus::kRunning;
    // Standing still hits nothing: the car has to have been driven.
    return distance_ >= min_distance_ ? MissionStatus::kCompleted : MissionStatus::kFailed;
}

std::string CleanDriving::progress_text() const {
    return "CLEAN " + std::to_string(static_cast<int>(std::lround(distance_))) + " m";
}

std::string CleanDriving::target_text() const {
    return "HIT NOTHING, " + std::to_string(static_cast<int>(min_distance_)) + " m";
}

std::string CleanDriving::failure_text() const { return hit_ ? "HIT SOMETHING" : "TOO SHORT"; }

}  // namespace game
