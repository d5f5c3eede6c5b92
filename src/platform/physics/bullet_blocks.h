#pragma once

namespace engine {

// Bullet's memory comes from a pool of blocks by size (powers of two), kept
// when Bullet frees them and handed out again: pairs, contact manifolds and
// broadphase nodes made as things meet and part reuse freed blocks, so a
// steady frame asks the heap for nothing. Installed before main, ahead of
// any Bullet object. True once installed.
bool bullet_blocks_installed();

}  // namespace engine
