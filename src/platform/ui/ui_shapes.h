#pragma once

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>
#include <vector>

#include "platform/core/class_registry.h"
#include "platform/core/component.h"
#include "platform/ui/rect.h"

namespace engine {

// Lines, dots and arrows drawn in the object's rect, clipped to it: the
// shapes of a map or a diagram, written by a game component each frame.
//
// Points are in view units: (-1, -1) is the top-left and (1, 1) the
// bottom-right corner of the largest square centred in the rect, so a
// drawing keeps its proportions on any rect; beyond the square it is drawn
// as far as the rect reaches. Lines are geometry and scale with the view
// (`line_width` in view units); dots and arrows are marks that keep their
// size (`mark_size` in canvas units) however large the view.
class UIShapes : public Component {
public:
    std::vector<glm::vec4> lines;             // from (x, y) to (z, w)
    std::vector<glm::vec2> dots;              // filled circles
    std::vector<glm::vec4> arrows;            // at (x, y), pointing along (z, w): a triangle
    glm::vec4 color{1.0f, 1.0f, 1.0f, 1.0f};  // red, green, blue, alpha [Limit: 0..1]
    float line_width = 0.02f;                 // [Units: view units]
    float mark_size = 10.0f;  // [Units: canvas units] a dot's radius, an arrow's half length

    static void describe(ClassBuilder<UIShapes>& c);
};

// The square a UIShapes' view units span within `rect`, as its centre and its
// half size in pixels.
struct ShapesView {
    glm::vec2 centre{0.0f};
    float half = 0.0f;

    static ShapesView of(const Rect& rect);
    glm::vec2 to_pixels(glm::vec2 view) const { return centre + view * half; }
};

}  // namespace engine
