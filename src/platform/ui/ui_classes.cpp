/*
 * Binds each user-interface component type to the name it is registered under. Button calls find
 * their receiver's class by such a name, so changing a string here breaks the data that uses the
 * old one.
 */
#include "platform/ui/ui_classes.h"

#include "platform/ui/button.h"
#include "platform/ui/hold_control.h"
#include "platform/ui/on_screen_controls.h"
#include "platform/ui/ui_components.h"
#include "platform/ui/ui_fade.h"
#include "platform/ui/ui_shapes.h"

namespace engine {

void register_ui_classes(ClassRegistry& registry) {
    registry.add<Canvas>("Canvas");
    registry.add<UIRect>("UIRect");
    registry.add<UIImage>("UIImage");
    registry.add<UIText>("UIText");
    registry.add<Button>("Button");
    registry.add<OnScreenJoystick>("OnScreenJoystick");
    registry.add<OnScreenButton>("OnScreenButton");
    registry.add<HoldControl>("HoldControl");
    registry.add<UIFade>("UIFade");
    registry.add<UIShapes>("UIShapes");
}

}  // namespace engine
