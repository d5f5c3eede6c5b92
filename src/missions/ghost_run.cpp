#include "missions/ghost_run.h"

#include <cmath>

namespace game {

void GhostRecorder::clear() { poses_.clear(); }

void GhostRecorder::sample(float elapsed, const GhostPose& pose) {
    // Pose k stands for race time k * interval; a long frame repeats the pose it ends on.
    while (poses_.size() < ghost_file::kMaxPoses &&
           static_cast<float>(poses_.size()) * ghost_file::kInterval <= elapsed + 1e-4f) {
        poses_.push_back(pose);
    }
}

bool GhostPlayer::pose_at(float elapsed, GhostPose& pose) const {
    if (poses_.empty() || elapsed < 0.0f) return false;
    const float at = elapsed / ghost_file::kInterval;
    const auto i = static_cast<std::size_t>(std::floor(at));
    if (i + 1 >= poses_.size()) return false;
    const float t = at - static_cast<float>(i);
    pose.position = glm::mix(poses_[i].position, poses_[i + 1].position, t);
    pose.rotation = glm::slerp(poses_[i].rotation, poses_[i + 1].rotation, t);
    return true;
}

}  // namespace game
