/*
 * Exposes the fade's alpha as a field under the name "alpha".
 */
#include "platform/ui/ui_fade.h"

namespace engine {

void UIFade::describe(ClassBuilder<UIFade>& c) { c.field("alpha", &UIFade::alpha); }

}  // namespace engine
