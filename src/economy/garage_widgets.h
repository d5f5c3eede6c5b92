#pragma once

// Small writes the garage's parts share: each skips a reference the scene left unset.

#include <string>

#include "platform/core/game_object.h"
#include "platform/core/handle.h"
#include "platform/ui/ui_components.h"

namespace game::garage_widgets {

inline void set_active(const engine::Handle<engine::GameObject>& object, bool active) {
    if (object) object->set_active(active);
}

inline void set_text(const engine::Handle<engine::UIText>& label, const std::string& text) {
    if (label) label->text = text;
}

}  // namespace game::garage_widgets
