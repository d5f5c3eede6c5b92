#pragma once

#include <string>

#include "missions/mission_records.h"

namespace game {

class mission_marker;

// The words the HUD, the result screen and the garage's list show.
namespace mission_texts {

// "0:42": whole seconds, rounded up while counting down.
std::string clock(float seconds);
// "0:41.3": a race's time to a tenth.
std::string lap(float seconds);
// "TIME 0:42": what is left of the time limit.
std::string time_left(float limit, float elapsed);
// The record as the mission keeps it: a time, coins or metres.
std::string record(const mission_marker& marker, float value);
// "+300  +1 CRYSTAL", or "NO REWARD".
std::string reward(const mission_records::Payout& pay);
// One row of the garage's list: the name, the reward and the best.
std::string list_row(const mission_marker& marker, const mission_records::Best& best);

}  // namespace mission_texts
}  // namespace game
