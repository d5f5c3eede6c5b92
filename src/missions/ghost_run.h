#pragma once

#include <vector>

#include "missions/ghost_file.h"

namespace game {

// Samples the car's pose every ghost_file::kInterval of race time.
class GhostRecorder {
public:
    void clear();
    // Called every frame with the race time after the frame.
    void sample(float elapsed, const GhostPose& pose);
    const std::vector<GhostPose>& poses() const { return poses_; }

private:
    std::vector<GhostPose> poses_;
};

// Plays a recorded run back: the pose at a race time, between samples.
class GhostPlayer {
public:
    void set(std::vector<GhostPose> poses) { poses_ = std::move(poses); }
    void clear() { poses_.clear(); }
    bool empty() const { return poses_.empty(); }
    // False once the recorded run has ended (the ghost has finished).
    bool pose_at(float elapsed, GhostPose& pose) const;

private:
    std::vector<GhostPose> poses_;
};

}  // namespace game
