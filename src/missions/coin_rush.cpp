/*
 * Mirrors the frame's coin count and compares it with the target once the time is up. Reaching the
 * target early does not end the mission, so the score can go on growing.
 */
#include "missions/coin_rush.h"

namespace game {

CoinRush::CoinRush(int target, float time_limit) : target_(target), time_limit_(time_limit) {}

void CoinRush::begin(const MissionFrame& frame) { coins_ = frame.coins; }

MissionStatus CoinRush::step(const MissionFrame& frame) {
    coins_ = frame.coins;
    // The rush always runs its full time: the score is what counts.
    if (frame.elapsed < time_limit_) return MissionStatus::kRunning;
    // Exactly the target is enough: 20 coins complete a target of 20.
    return coins_ >= target_ ? MissionStatus::kCompleted : MissionStatus::kFailed;
}

std::string CoinRush::progress_text() const { return "COINS " + std::to_string(coins_); }

std::string CoinRush::target_text() const { return "TARGET " + std::to_string(target_) + " COINS"; }

std::string CoinRush::failure_text() const { return "TOO FEW COINS"; }

}  // namespace game
