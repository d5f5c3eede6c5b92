#pragma once

#include <glm/vec3.hpp>
#include <vector>

#include "missions/mission_kind.h"

namespace game {

// Rings along the streets, driven through in order before the time runs out.
class CheckpointRace : public MissionKind {
public:
    CheckpointRace(std::vector<glm::vec3> rings, float radius, float time_limit);

    void begin(const MissionFrame& frame) override;
    MissionStatus step(const MissionFrame& frame) override;
    std::string progress_text() const override;
    std::string target_text() const override;
    std::string failure_text() const override;
    int next_point() const override { return next_; }

private:
    std::vector<glm::vec3> rings_;
    float radius_;
    float time_limit_;
    int next_ = 0;
};

}  // namespace game
