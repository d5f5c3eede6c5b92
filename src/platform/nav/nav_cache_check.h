#pragma once

#include <cstddef>

namespace engine {

// Checks one Detour tile read from disk before Detour sees it: Detour trusts every count and
// index in its data, so a tile that does not hold together reads and writes out of bounds.
// Returns nullptr when the tile is sound, or what is wrong with it. `data` is aligned as
// dtAlloc aligns.
const char* detour_tile_fault(const unsigned char* data, std::size_t size);

}  // namespace engine
