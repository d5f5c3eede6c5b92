#pragma once

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>
#include <string>

#include "platform/core/class_registry.h"
#include "platform/core/component.h"

namespace engine {

// The root of a screen-space user interface. Its rect is the whole screen, and
// the objects under it are laid out in canvas units: one unit is
// screen height / reference height pixels, so a layout made for the reference
// size keeps its proportions (and its touch targets their size relative to the
// screen) on a wider phone or a squarer tablet. Disabling the component hides
// its whole tree.
class Canvas : public Component {
public:
    static constexpr float kDefaultReferenceHeight = 720.0f;

    // [Units: canvas units] [Limit: height > 0]; only the height sets the scale.
    glm::vec2 reference_size{1280.0f, kDefaultReferenceHeight};

    static void describe(ClassBuilder<Canvas>& c);

    // Screen pixels per canvas unit on a screen `screen_height` pixels tall.
    float scale_factor(float screen_height) const;

    // Joins the world's canvases (the layout starts from them) and says once
    // if the reference height cannot give a scale.
    void awake();
};

// Where an object of a canvas sits within its parent's rect. Coordinates run
// from the parent's top-left corner, y down. The rect's corners are the anchor
// points (fractions of the parent's rect) moved by the offsets; the object's
// local scale then scales the rect, and everything under it, about the pivot.
// The transform's position and rotation are ignored. The defaults fill the
// parent, as an object of a canvas without a UIRect does.
class UIRect : public Component {
public:
    glm::vec2 anchor_min{0.0f,
                         0.0f};  // [Limit: 0..1] of the parent's size, for the top-left corner
    glm::vec2 anchor_max{1.0f, 1.0f};  // [Limit: 0..1] for the bottom-right corner
    glm::vec2 offset_min{0.0f, 0.0f};  // [Units: canvas units] top-left corner from its anchor
    glm::vec2 offset_max{0.0f, 0.0f};  // [Units: canvas units] bottom-right corner from its anchor
    glm::vec2 pivot{0.5f, 0.5f};       // [Limit: 0..1] of the rect; the scale's fixed point

    static void describe(ClassBuilder<UIRect>& c);
};

// A filled rectangle over the object's rect.
class UIImage : public Component {
public:
    glm::vec4 color{1.0f, 1.0f, 1.0f, 1.0f};  // red, green, blue, alpha [Limit: 0..1]
    // Takes the touches that land on it: they go to the nearest control at or
    // above it in the hierarchy, or to nothing, but never to what lies under it.
    bool raycast_target = true;
    // "rect", or "circle" / "diamond" inscribed in the rect (icons: a coin, a
    // crystal); anything else draws the rect.
    std::string shape = "rect";

    static void describe(ClassBuilder<UIImage>& c);
};

enum class TextAlignment { Left, Center, Right };

// A text drawn in the object's rect: lines split at '\n', each aligned across
// the rect, the block centred from top to bottom.
class UIText : public Component {
public:
    std::string text;                         // UTF-8
    float font_size = 32.0f;                  // [Units: canvas units] line height
    glm::vec4 color{1.0f, 1.0f, 1.0f, 1.0f};  // red, green, blue, alpha [Limit: 0..1]
    std::string alignment = "left";           // "left", "center" or "right"

    static void describe(ClassBuilder<UIText>& c);

    // The alignment the text is drawn with: left for a name it does not know.
    TextAlignment text_alignment() const;

    // Says once if the alignment is not one it knows.
    void awake();
};

}  // namespace engine
