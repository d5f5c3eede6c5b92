/*
 * Registers the scene fields of the canvas, rect, image and text components and turns badly
 * written values into usable ones. A bad reference height or alignment name is logged in awake()
 * but left in its field; scale_factor() and text_alignment() apply the fallback at each call, so a
 * value changed after waking is still handled, only without a log line.
 */
#include "platform/ui/ui_components.h"

#include <sstream>

#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/ui/canvas_list.h"

namespace engine {
namespace {

// A float as a scene file would write it: 0, 2.5, -1e+30.
std::string number(float value) {
    std::ostringstream out;
    out << value;
    return out.str();
}

}  // namespace

void Canvas::describe(ClassBuilder<Canvas>& c) {
    c.field("reference_size", &Canvas::reference_size);
}

// A screen 1080 pixels tall with the default height of 720 gives 1080 / 720 = 1.5 pixels per unit.
// A height of 0 gives 0, which the layout takes as nothing to show.
float Canvas::scale_factor(float screen_height) const {
    // Written as a negated test so a NaN height falls back too.
    const float reference = !(reference_size.y > 0.0f) ? kDefaultReferenceHeight : reference_size.y;
    return screen_height / reference;
}

void Canvas::awake() {
    // layout_ui() drops handles whose canvas is gone, so the list may hold stale ones until then.
    world().service<ui_detail::CanvasList>().canvases.push_back(handle_as<Canvas>());
    // The same test as in scale_factor(), so the heights logged are the ones that fall back.
    if (!(reference_size.y > 0.0f)) {
        log::write("Canvas " + game_object().path() + ": reference height " +
                   number(reference_size.y) + " is not above 0; using 720");
    }
}

void UIRect::describe(ClassBuilder<UIRect>& c) {
    c.field("anchor_min", &UIRect::anchor_min)
        .field("anchor_max", &UIRect::anchor_max)
        .field("offset_min", &UIRect::offset_min)
        .field("offset_max", &UIRect::offset_max)
        .field("pivot", &UIRect::pivot);
}

void UIImage::describe(ClassBuilder<UIImage>& c) {
    c.field("color", &UIImage::color)
        .field("raycast_target", &UIImage::raycast_target)
        .field("shape", &UIImage::shape);
}

void UIText::describe(ClassBuilder<UIText>& c) {
    c.field("text", &UIText::text)
        .field("font_size", &UIText::font_size)
        .field("color", &UIText::color)
        .field("alignment", &UIText::alignment);
}

TextAlignment UIText::text_alignment() const {
    // Case counts: "Center" matches neither name and draws left.
    if (alignment == "center") return TextAlignment::Center;
    if (alignment == "right") return TextAlignment::Right;
    return TextAlignment::Left;
}

void UIText::awake() {
    if (alignment != "left" && alignment != "center" && alignment != "right") {
        log::write("UIText " + game_object().path() + ": unknown alignment \"" + alignment +
                   "\"; using left");
    }
}

}  // namespace engine
