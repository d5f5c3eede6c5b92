/*
 * Adds Animator to the given class registry under the name "Animator".
 */
#include "platform/animation/animation_classes.h"

#include "platform/animation/animator.h"

namespace engine {

void register_animation_classes(ClassRegistry& registry) { registry.add<Animator>("Animator"); }

}  // namespace engine
