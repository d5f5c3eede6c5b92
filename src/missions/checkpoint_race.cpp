/*
 * Runs a race through rings in a fixed order, with next_ as the index of the ring to reach. step()
 * moves it on when the car comes within the radius, then judges the result.
 */
#include "missions/checkpoint_race.h"

#include <algorithm>
#include <string>
#include <utility>

namespace game {

CheckpointRace::CheckpointRace(std::vector<glm::vec3> rings, float radius, float time_limit)
    : rings_(std::move(rings)), radius_(radius), time_limit_(time_limit) {}

void CheckpointRace::begin(const MissionFrame&) { next_ = 0; }

MissionStatus CheckpointRace::step(const MissionFrame& frame) {
    // One ring a frame: rings stand far further apart than a frame's drive.
    if (next_ < static_cast<int>(rings_.size()) &&
        ground_distance(frame.car, rings_[static_cast<std::size_t>(next_)]) < radius_) {
        ++next_;
    }
    // Tested before the time, so a last ring reached on the final frame still wins. An empty list
    // completes at the first step.
    if (next_ >= static_cast<int>(rings_.size())) return MissionStatus::kCompleted;
    return frame.elapsed >= time_limit_ ? MissionStatus::kFailed : MissionStatus::kRunning;
}

std::string CheckpointRace::progress_text() const {
    // Capped for the finished race: after 5 of 5 rings next_ is 5, and the text stays at 5/5.
    const int shown = std::min(next_ + 1, static_cast<int>(rings_.size()));
    return "RING " + std::to_string(shown) + "/" + std::to_string(rings_.size());
}

std::string CheckpointRace::target_text() const {
    return "ALL " + std::to_string(rings_.size()) + " RINGS";
}

std::string CheckpointRace::failure_text() const { return "TIME UP"; }

}  // namespace game
