/*
 * Remembers a control's rest colours and switches between them and a dimmed look. bind() must run
 * while the control shows its rest look, because show_available() derives both states from what
 * was stored then.
 */
#include "economy/dimmable_control.h"

#include "platform/core/transform.h"
#include "platform/ui/ui_components.h"

namespace game {

void DimmableControl::bind(const engine::Handle<engine::GameObject>& control) {
    control_ = control;
    labels_.clear();
    icons_.clear();
    // With no state recorded, the next show_available() writes the look whichever value it gets.
    shown_.reset();
    if (!control_) return;
    if (const auto* image = control_->get_component<engine::UIImage>()) image_color_ = image->color;
    // Hidden objects are looked through too: a prompt's control is bound while hidden.
    auto visit = [this](engine::GameObject& object, auto& self) -> void {
        if (auto* text = object.get_component<engine::UIText>()) {
            labels_.emplace_back(text->handle_as<engine::UIText>(), text->color);
        }
        auto* icon = object.get_component<engine::UIImage>();
        // The control's own image is left out: it turns grey instead of fading.
        if (icon && &object != control_.get()) {
            icons_.emplace_back(icon->handle_as<engine::UIImage>(), icon->color);
        }
        for (engine::Transform* child : object.transform().children()) {
            self(child->game_object(), self);
        }
    };
    visit(*control_, visit);
}

void DimmableControl::show_available(bool available) {
    if (!control_ || shown_ == available) return;
    shown_ = available;
    if (auto* image = control_->get_component<engine::UIImage>()) {
        image->color = available ? image_color_ : kDimmedImage;
    }
    auto fade = [available](auto& parts) {
        for (auto& [part, color] : parts) {
            if (!part) continue;
            // Starting from the stored colour keeps fades from compounding: a rest alpha of 0.8
            // always dims to 0.36.
            part->color = color;
            if (!available) part->color.a *= kDimmedAlpha;
        }
    };
    fade(labels_);
    fade(icons_);
}

}  // namespace game
