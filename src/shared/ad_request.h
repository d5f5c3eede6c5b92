#pragma once

// Asking for an interstitial from anywhere in the game. A request raises one
// of the ad trigger's class-wide flags (rotator_reclam, which defines these
// beside them); once a frame the trigger turns raised flags into draws and
// lowers them, so asking twice in a frame asks once.
namespace game::ad_request {

// Maybe an interstitial: the trigger draws whether and which network shows.
void ask_chance();
// An interstitial now, from one network or the other.
void ask_now();

}  // namespace game::ad_request
