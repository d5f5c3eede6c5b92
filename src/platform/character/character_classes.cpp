/*
 * Registers the motor, the ragdoll and the ragdoll's joint, each under its own name in the
 * registry.
 */
#include "platform/character/character_classes.h"

#include "platform/character/character_motor.h"
#include "platform/character/ragdoll.h"

namespace engine {

void register_character_classes(ClassRegistry& registry) {
    registry.add<CharacterMotor>("CharacterMotor");
    registry.add<Ragdoll>("Ragdoll");
    registry.add<RagdollJoint>("RagdollJoint");
}

}  // namespace engine
