/*
 * Ignores vibration requests, so callers need no check for a motor.
 */
#include "platform/input/device_vibration.h"

namespace engine {

void vibrate_device(std::uint32_t) {}

}  // namespace engine
