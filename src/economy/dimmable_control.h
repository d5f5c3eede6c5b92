#pragma once

#include <glm/glm.hpp>
#include <optional>
#include <utility>
#include <vector>

#include "platform/core/game_object.h"
#include "platform/core/handle.h"

namespace engine {
class UIImage;
class UIText;
}  // namespace engine

namespace game {

// A control that can look unavailable: its image turns grey and its labels
// and icons fade, so a press that would do nothing does not look like it would.
class DimmableControl {
public:
    static constexpr glm::vec4 kDimmedImage{0.28f, 0.3f, 0.34f, 0.9f};
    static constexpr float kDimmedAlpha = 0.45f;

    // Takes the control's look at rest: its image, and the labels and icons under it.
    void bind(const engine::Handle<engine::GameObject>& control);
    // Writes the look only when availability changes.
    void show_available(bool available);

private:
    engine::Handle<engine::GameObject> control_;
    glm::vec4 image_color_{1.0f};
    std::vector<std::pair<engine::Handle<engine::UIText>, glm::vec4>> labels_;
    std::vector<std::pair<engine::Handle<engine::UIImage>, glm::vec4>> icons_;
    std::optional<bool> shown_;
};

}  // namespace game
