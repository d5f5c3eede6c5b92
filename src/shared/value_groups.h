#pragma once

// Who starts a class-wide value over (see platform/core/shared_values.h).
namespace game::value_group {

// The game-over restart starts these over: the garage levels, the kill
// count, the car's life and the wallet.
inline constexpr const char* kProgress = "progress";
// The restart and scene reloads keep these: the player's relay, the
// managers, the garage's prompt flag and pending ad requests. Only a new run
// starts them over, with everything else.
inline constexpr const char* kSession = "session";

}  // namespace game::value_group
