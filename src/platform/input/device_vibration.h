#pragma once

#include <cstdint>

namespace engine {

// The device's own vibration motor (a phone's), apart from a gamepad's:
// the browser's navigator.vibrate; a desktop has none.
void vibrate_device(std::uint32_t milliseconds);

}  // namespace engine
