#pragma once

namespace game {

// Where the game's components run within a frame's passes, where it matters.
// Lower runs first; classes not listed run at 0 (the screens' own updates).
namespace update_order {

// Game over hides the game and garage screens after the garage screen has
// shown its own for the frame.
inline constexpr int kCarLife = 10;
// The wallet clamps the balances after every writer of the frame (the repair
// charge of the car's life among them).
inline constexpr int kWallet = 20;

}  // namespace update_order
}  // namespace game
