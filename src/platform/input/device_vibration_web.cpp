#include <emscripten.h>

#include "platform/input/device_vibration.h"

namespace engine {

void vibrate_device(std::uint32_t milliseconds) {
    // Browsers without a motor (desktops, iOS) lack the call or ignore it.
    EM_ASM(
        {
            if (navigator.vibrate) navigator.vibrate($0);
        },
        milliseconds);
}

}  // namespace engine
