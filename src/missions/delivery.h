#pragma once

#include <glm/vec3.hpp>

#include "missions/mission_kind.h"

namespace game {

// Drive to an address before the time runs out, losing no more than a
// given share of the car's life on the way.
class Delivery : public MissionKind {
public:
    Delivery(glm::vec3 address, float radius, float time_limit, float life_allowed);

    void begin(const MissionFrame& frame) override;
    MissionStatus step(const MissionFrame& frame) override;
    std::string progress_text() const override;
    std::string target_text() const override;
    std::string failure_text() const override;
    int next_point() const override { return 0; }

private:
    glm::vec3 address_;
    float radius_;
    float time_limit_;
    float life_allowed_;
    float start_life_ = 0.0f;
    float lost_ = 0.0f;
    float distance_left_ = 0.0f;
};

}  // namespace game
