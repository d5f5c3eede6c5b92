#include <emscripten.h>

#include "platform/input/device_vibration.h"

// Browsers without a motor (desktops, iOS) lack the call or ignore it.
EM_JS(void, vibrate_phone, (int milliseconds), {
    if (navigator.vibrate) navigator.vibrate(milliseconds);
});

namespace engine {

void vibrate_device(std::uint32_t milliseconds) { vibrate_phone(static_cast<int>(milliseconds)); }

}  // namespace engine
