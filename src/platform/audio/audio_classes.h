#pragma once

#include "platform/core/class_registry.h"

namespace engine {

// "AudioSource".
void register_audio_classes(ClassRegistry& registry);

}  // namespace engine
