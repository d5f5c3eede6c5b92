#include "platform/platform_classes.h"

#include "platform/ui/button.h"

namespace engine {

void register_platform_classes(ClassRegistry& registry) { registry.add<Button>("Button"); }

}  // namespace engine
