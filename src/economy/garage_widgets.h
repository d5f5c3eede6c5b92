#pragma once

// Small things the garage's parts share: writes that skip a reference the
// scene left unset, and the button sound.

#include <memory>
#include <string>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/core/component.h"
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

// The click every garage control makes: its clip, played by the audio source
// on the garage's own object.
class ButtonClick {
public:
    ButtonClick(const engine::Component& host, const std::shared_ptr<engine::AudioClip>& clip)
        : host_(host), clip_(clip) {}

    void play() const {
        if (auto* source = host_.get_component<engine::AudioSource>()) {
            source->clip = clip_;
            source->play();
        }
    }

private:
    const engine::Component& host_;
    const std::shared_ptr<engine::AudioClip>& clip_;
};

}  // namespace game::garage_widgets
