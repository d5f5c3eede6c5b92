/*
 * Enters the AudioSource type in the caller's registry under a string name.
 */
#include "platform/audio/audio_classes.h"

#include "platform/audio/audio_source.h"

namespace engine {

void register_audio_classes(ClassRegistry& registry) { registry.add<AudioSource>("AudioSource"); }

}  // namespace engine
