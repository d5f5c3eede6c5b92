/*
 * Tracks the distance to one address and the greatest loss of life since begin(). step() updates
 * both, then tests damage, arrival and time in that order.
 */
#include "missions/delivery.h"

#include <algorithm>
#include <cmath>

namespace game {

Delivery::Delivery(glm::vec3 address, float radius, float time_limit, float life_allowed)
    : address_(address), radius_(radius), time_limit_(time_limit), life_allowed_(life_allowed) {}

void Delivery::begin(const MissionFrame& frame) {
    start_life_ = frame.life;
    lost_ = 0.0f;
    distance_left_ = ground_distance(frame.car, address_);
}

MissionStatus Delivery::step(const MissionFrame& frame) {
    // Healing on the way gives nothing back: the worst moment counts.
    lost_ = std::max(lost_, start_life_ - frame.life);
    distance_left_ = ground_distance(frame.car, address_);
    // Too much damage fails even on arrival, while arriving on the last frame still beats the
    // clock.
    if (lost_ > life_allowed_) return MissionStatus::kFailed;
    if (distance_left_ < radius_) return MissionStatus::kCompleted;
    return frame.elapsed >= time_limit_ ? MissionStatus::kFailed : MissionStatus::kRunning;
}

std::string Delivery::progress_text() const {
    // The loss is rounded up, so even 0.2 shows as 1.
    return std::to_string(static_cast<int>(std::lround(distance_left_))) + " m  LIFE -" +
           std::to_string(static_cast<int>(std::ceil(lost_)));
}

std::string Delivery::target_text() const {
    return "DELIVER, LOSE < " + std::to_string(static_cast<int>(life_allowed_)) + " LIFE";
}

std::string Delivery::failure_text() const {
    // Repeats the damage test of step(), so the text names the cause that decided.
    return lost_ > life_allowed_ ? "TOO MUCH DAMAGE" : "TIME UP";
}

}  // namespace game
