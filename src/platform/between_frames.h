#pragma once

#include "platform/core/world.h"

namespace engine {

// Joins what the platform hands to the main thread between two frames to the
// frame's between_frames phase, in this order: finished HTTP GETs (their
// waiting routines resume in the frame's routine pass), then the ad
// networks' due events and the ad overlay's countdown. Once per world;
// whoever takes the touches on a shown ad joins the phase before.
void join_between_frames(World& world);

}  // namespace engine
