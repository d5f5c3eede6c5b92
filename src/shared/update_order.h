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
// The game-over screen keeps the game screen hidden after the garage screen
// has shown it again and after the car's life has decided the game is over.
inline constexpr int kGameOverCover = 30;
// The run's records read the car's life and the game-over screen after both
// have been decided for the frame.
inline constexpr int kRunRecords = 40;
// The camera's sense of speed adds to the pose and field of view the camera
// components and views gave it in the same pass.
inline constexpr int kCameraFeel = 50;

}  // namespace update_order
}  // namespace game
