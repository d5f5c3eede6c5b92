/*
 * Registers the UIShapes fields by name and finds the centred square that view units span.
 */
#include "platform/ui/ui_shapes.h"

#include <algorithm>

namespace engine {

void UIShapes::describe(ClassBuilder<UIShapes>& c) {
    c.field("lines", &UIShapes::lines)
        .field("dots", &UIShapes::dots)
        .field("arrows", &UIShapes::arrows)
        .field("color", &UIShapes::color)
        .field("line_width", &UIShapes::line_width)
        .field("mark_size", &UIShapes::mark_size);
}

ShapesView ShapesView::of(const Rect& rect) {
    // A 200 by 100 rect gives half 50; a negative side gives 0.
    return {rect.center(), std::max(std::min(rect.w, rect.h), 0.0f) * 0.5f};
}

}  // namespace engine
