#pragma once

#include "platform/core/world.h"

namespace engine {

// What the platform hands to the main thread between two frames, in this
// order: finished HTTP GETs (their waiting routines resume in the next
// frame's routine pass), then the ad networks' due events and the ad
// overlay's countdown. Runners call it before every frame.
void run_between_frames(World& world);

}  // namespace engine
