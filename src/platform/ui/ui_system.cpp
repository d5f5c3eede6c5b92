/*
 * Turns finger touches on the laid-out UI into button presses and named input, and draws that UI
 * through ImGui draw lists. A pointer pass hit-tests new touches, keeps a capture for each finger
 * that drives a control, and refreshes the captures from their pointers. It then writes control
 * state and input from them, remembering what it wrote so that the next pass can undo it, and runs
 * button operations last. Drawing makes its own layout but reads the same captures to tint pressed
 * controls, so it shows the state the latest pointer pass left.
 */
#include "platform/ui/ui_system.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>

#include "platform/core/log.h"
#include "platform/ui/button.h"
#include "platform/ui/on_screen_controls.h"
#include "platform/ui/ui_components.h"
#include "platform/ui/ui_fade.h"
#include "platform/ui/ui_imgui.h"
#include "platform/ui/ui_layout.h"
#include "platform/ui/ui_shapes.h"

namespace engine {
namespace {

// Past this a text only costs atlas lookups; nothing on a screen is that tall.
constexpr float kMaxTextPixels = 2048.0f;

// The control on an object that can take a finger now.
Component* control_of(const GameObject& object) {
    // With several controls on one object, the first active one in component order gets the
    // finger; disabled ones are passed over.
    for (const auto& c : object.components()) {
        if (!c->active_and_enabled()) continue;
        Component* component = c.get();
        if (dynamic_cast<Button*>(component) || dynamic_cast<OnScreenJoystick*>(component) ||
            dynamic_cast<OnScreenButton*>(component)) {
            return component;
        }
    }
    return nullptr;
}

// Null when the image is missing, inactive or has raycast_target off, so a touch goes on to
// whatever lies below.
const UIImage* catching_image(const GameObject& object) {
    const UIImage* image = object.get_component<UIImage>();
    return image && image->active_and_enabled() && image->raycast_target ? image : nullptr;
}

// What a finger at `point` lands on: the topmost control or touch-catching
// image under it, and the control that gets the finger (the image's nearest
// control at or above it; none for a bare image).
struct Hit {
    // Null while `catcher` is set means the touch is swallowed by an image that no control stands
    // above.
    Component* control = nullptr;
    // Serves as the pointer's owner: an identity to compare, not an object to use.
    const void* catcher = nullptr;
};

Hit hit_test(const std::vector<UiElement>& layout, glm::vec2 point) {
    // The layout is in drawing order, so going backwards meets the topmost element first. An
    // element with neither a control nor a catching image, such as a plain label, lets the touch
    // through to the one below.
    for (int i = static_cast<int>(layout.size()) - 1; i >= 0; --i) {
        const UiElement& element = layout[static_cast<std::size_t>(i)];
        if (!element.rect.contains(point)) continue;
        Component* control = control_of(*element.object);
        const void* catcher = control ? static_cast<const void*>(control)
                                      : static_cast<const void*>(catching_image(*element.object));
        if (!catcher) continue;
        // Runs only when an image caught the touch: it climbs the parent indices until it finds a
        // control or passes the canvas, whose parent is -1. An icon inside a button thus hands its
        // touch to the button.
        for (int up = element.parent; !control && up >= 0;
             up = layout[static_cast<std::size_t>(up)].parent) {
            control = control_of(*layout[static_cast<std::size_t>(up)].object);
        }
        return {control, catcher};
    }
    return {};
}

// The factor for the object's image colour; white leaves it unchanged. A pressed Button is looked
// at before an OnScreenButton, and a joystick gives no tint.
glm::vec4 tint_of(const GameObject& object, const UISystem& ui) {
    if (const Button* button = object.get_component<Button>(); button && ui.pressed(*button)) {
        return button->pressed_tint;
    }
    if (const auto* hold = object.get_component<OnScreenButton>(); hold && ui.pressed(*hold)) {
        return hold->pressed_tint;
    }
    return glm::vec4(1.0f);
}

ImVec2 im(glm::vec2 v) { return {v.x, v.y}; }

glm::vec4 faded(glm::vec4 color, float alpha) {
    return {color.r, color.g, color.b, color.a * alpha};
}

void draw_stick(ImDrawList& list, const UiElement& element, const OnScreenJoystick& stick,
                float alpha) {
    // The smaller axis scale keeps the ring round and within the stick's extent when the axes are
    // scaled differently; the knob's offset below is scaled per axis.
    const float radius = stick.radius * std::min(element.scale.x, element.scale.y);
    const std::uint32_t color = pack_color(faded(stick.color, alpha));
    // Written as a negated comparison so that NaN is turned away too.
    if (!(radius > 0.0f) || !std::isfinite(radius) || (color & IM_COL32_A_MASK) == 0) return;
    const glm::vec2 center = element.rect.center();
    // The ring is 6% of the radius thick but at least 2 px: a radius of 100 gives 6 px, one of 20
    // gives 2 px rather than 1.2. Zero segments lets ImGui choose the count.
    list.AddCircle(im(center), radius, color, 0, std::max(2.0f, radius * 0.06f));
    list.AddCircleFilled(im(center + stick.knob * element.scale), radius * 0.45f, color);
}

void draw_text(ImDrawList& list, const ImFontAtlas& atlas, const UiElement& element,
               const UIText& text, float alpha) {
    const float pixels = std::min(text.font_size * element.scale.y, kMaxTextPixels);
    // Text under one pixel tall is not drawn; the negated test also stops a NaN size before it
    // reaches the font choice.
    if (text.text.empty() || !(pixels >= 1.0f)) return;
    ImFont* font = pick_font(atlas, pixels);
    if (!font) return;
    const std::uint32_t color = pack_color(faded(text.color, alpha));
    const char* bytes = text.text.data();
    for (const TextLine& line :
         layout_text(*font, pixels, text.text, element.rect, text.text_alignment())) {
        if (line.end == line.begin) continue;
        // The end must be given: a line is a slice of the whole text, and without an end ImGui
        // would draw on to the terminating zero.
        list.AddText(font, pixels, im(line.position), color, bytes + line.begin, bytes + line.end);
    }
}

void draw_shapes(ImDrawList& list, const UiElement& element, const UIShapes& shapes) {
    const std::uint32_t color = pack_color(shapes.color);
    const ShapesView view = ShapesView::of(element.rect);
    const float mark = shapes.mark_size * std::min(element.scale.x, element.scale.y);
    // Leaves before the clip rect is pushed, so each push below is matched by the pop at the end.
    if ((color & IM_COL32_A_MASK) == 0 || !(view.half > 0.0f) || !std::isfinite(view.half)) return;
    // The last argument intersects with the clip already in force, so shapes cannot draw outside
    // an outer clip.
    list.PushClipRect(im(element.rect.min()), im(element.rect.max()), true);
    const float width = shapes.line_width * view.half;
    // Lines and marks are checked apart, so a zero line width still leaves dots and arrows
    // visible.
    if (width > 0.0f && std::isfinite(width)) {
        for (const glm::vec4& line : shapes.lines) {
            list.AddLine(im(view.to_pixels({line.x, line.y})), im(view.to_pixels({line.z, line.w})),
                         color, width);
        }
    }
    if (mark > 0.0f && std::isfinite(mark)) {
        for (const glm::vec2& dot : shapes.dots) {
            list.AddCircleFilled(im(view.to_pixels(dot)), mark, color, 12);
        }
        for (const glm::vec4& arrow : shapes.arrows) {
            const glm::vec2 along{arrow.z, arrow.w};
            const float length = glm::length(along);
            // An arrow without a direction cannot be normalised; dividing by its zero length would
            // give NaN corners.
            if (!(length > 0.0f) || !std::isfinite(length)) continue;
            // Only the direction of (z, w) counts, not its length. With mark 10 and direction (0,
            // -2), `ahead` is (0, -10) and `side` is (7, 0): the tip lies 10 px above the point,
            // the base corners 7 px below it and 7 px to either side.
            const glm::vec2 ahead = along / length * mark;
            const glm::vec2 side{-ahead.y * 0.7f, ahead.x * 0.7f};
            const glm::vec2 at = view.to_pixels({arrow.x, arrow.y});
            list.AddTriangleFilled(im(at + ahead), im(at - ahead * 0.7f + side),
                                   im(at - ahead * 0.7f - side), color);
        }
    }
    list.PopClipRect();
}

// The live pointer a capture follows: same finger, still claimed by it.
Pointer* find_pointer(Input& input, int id, const void* owner) {
    for (Pointer& p : input.pointers()) {
        if (p.id == id && p.owner == owner) return &p;
    }
    return nullptr;
}

}  // namespace

// New touches are captured before the captures are refreshed, so a finger moves its stick or holds
// its button in the very pass in which it lands.
void UISystem::process_pointers(World& world) {
    Input& input = world.input();
    // A tap within one frame held its on-screen button for that frame; now it lets go.
    std::erase_if(captures_, [](const Capture& c) { return c.lifted; });

    // No finger going down and none held: nothing to hit, so no layout.
    const bool touching =
        !captures_.empty() || std::any_of(input.pointers().begin(), input.pointers().end(),
                                          [](const Pointer& p) { return p.pressed && !p.owner; });
    // Outputs are still applied with no captures left, since that is what lets go of the axes and
    // buttons held in the pass before.
    if (!touching) {
        apply_outputs(input);
        return;
    }
    layout_ui(world, world.screen(), layout_);
    const std::vector<UiElement>& layout = layout_;
    // Null for an object that is not in this layout. The pointers it returns stay good through the
    // pass because `layout_` is not rebuilt before the end.
    const auto element_of = [&layout](const GameObject& object) -> const UiElement* {
        for (const UiElement& e : layout) {
            if (e.object == &object) return &e;
        }
        return nullptr;
    };

    for (Pointer& p : input.pointers()) {
        if (!p.pressed || p.owner) continue;
        const Hit hit = hit_test(layout, p.position);
        // A touch that lands on nothing keeps no owner, and so is not claimed for the UI.
        if (!hit.catcher) continue;
        p.owner = hit.control ? static_cast<const void*>(hit.control) : hit.catcher;
        // A bare image owns the finger but has nothing to drive, so no capture is made.
        if (!hit.control) continue;
        Kind kind = Kind::Button;
        if (dynamic_cast<OnScreenJoystick*>(hit.control)) {
            kind = Kind::Joystick;
            // One finger steers a stick; a second one on it is taken but does nothing.
            const bool taken =
                std::any_of(captures_.begin(), captures_.end(),
                            [&](const Capture& c) { return c.control.get() == hit.control; });
            if (taken) continue;
        } else if (dynamic_cast<OnScreenButton*>(hit.control)) {
            kind = Kind::HoldButton;
        }
        // The owner is stored with the finger's id because find_pointer needs both to match in
        // later passes.
        captures_.push_back(Capture{p.id, kind, hit.control->handle_as<Component>(), p.owner});
    }

    std::vector<Handle<Button>>& to_press = to_press_;
    to_press.clear();
    // The predicate does two jobs: it brings each capture up to date, then returns true if the
    // capture ends here.
    std::erase_if(captures_, [&](Capture& c) {
        Component* control = c.control.get();
        Pointer* p = find_pointer(input, c.pointer, c.owner);
        // A finger that vanished, or a control that went away or hidden, ends unpressed.
        if (!p || !control || !control->active_and_enabled()) return true;
        const UiElement* at = element_of(control->game_object());
        if (!at) return true;  // its canvas is off
        const UiElement& element = *at;
        // Tested anew each pass, so sliding off a button clears it and sliding back sets it again.
        // Another control or a catching image on top also counts as off.
        c.over = hit_test(layout, p->position).control == control;
        if (c.kind == Kind::Joystick) {
            const auto& stick = static_cast<const OnScreenJoystick&>(*control);
            const glm::vec2 offset = p->position - element.rect.center();
            // The offset is in screen pixels, so the radius is brought to pixels per axis as well.
            c.value = joystick_deflection(offset, stick.radius * element.scale, stick.dead_zone);
            c.knob = glm::vec2(0.0f);
            // A zero or negative scale leaves the knob centred and avoids a division by zero.
            if (element.scale.x > 0.0f && element.scale.y > 0.0f) {
                const glm::vec2 knob = offset / element.scale;
                const float length = glm::length(knob);
                // The knob is kept in canvas units and held within the radius. With radius 50 and
                // scale 2, a finger 160 px to the right gives 80, cut to 50, which is drawn 100 px
                // from the centre.
                c.knob = length > stick.radius ? knob * (stick.radius / length) : knob;
            }
        }
        if (!p->released) return false;
        // A Button acts on release, and only if the finger is still over it; the press waits in a
        // list until the captures are settled.
        if (c.kind == Kind::Button && c.over) {
            to_press.push_back(static_cast<Button&>(*control).handle_as<Button>());
        }
        // Down and up arrived in the same pass. Ending the capture now would mean apply_outputs
        // never saw the hold, so it stays for this pass and is dropped at the start of the next.
        if (c.kind == Kind::HoldButton && p->pressed) {
            c.lifted = true;
            return false;
        }
        return true;
    });

    apply_outputs(input);

    // Last, so an operation that hides or destroys controls finds the pass done.
    for (const Handle<Button>& button : to_press) {
        // Checked again for each button, as the operation of an earlier one may have destroyed or
        // hidden it.
        if (!button || !button->active_and_enabled()) continue;
        if (std::string problem = button->press(); !problem.empty()) log::write(problem);
    }
}

void UISystem::apply_outputs(Input& input) {
    // Everything shown as held last time is reset first, and the loop over the captures sets again
    // what is still held. A control that is gone yields null, which fails both casts.
    for (const Handle<Component>& shown : shown_held_) {
        if (auto* stick = dynamic_cast<OnScreenJoystick*>(shown.get())) {
            stick->held = false;
            stick->value = stick->knob = glm::vec2(0.0f);
        } else if (auto* hold = dynamic_cast<OnScreenButton*>(shown.get())) {
            hold->held = false;
        }
    }
    shown_held_.clear();

    // What the fingers drive now, by name; a later stick on the same axis wins.
    std::vector<std::pair<const std::string*, float>>& axes = axes_now_;
    // Both lists point at strings inside the controls, so their entries are good only while those
    // controls live; each pass refills them.
    std::vector<const std::string*>& buttons = buttons_now_;
    axes.clear();
    buttons.clear();
    const auto set_axis = [&axes](const std::string& name, float value) {
        for (auto& [known, v] : axes) {
            if (*known == name) {
                v = value;
                return;
            }
        }
        axes.emplace_back(&name, value);
    };
    const auto has_axis = [&axes](const std::string& name) {
        return std::any_of(axes.begin(), axes.end(),
                           [&name](const auto& entry) { return *entry.first == name; });
    };
    const auto has_button = [&buttons](const std::string& name) {
        return std::any_of(buttons.begin(), buttons.end(),
                           [&name](const std::string* entry) { return *entry == name; });
    };
    for (const Capture& c : captures_) {
        Component* control = c.control.get();
        // A Button drives no named input; it acts through its press alone.
        if (!control || c.kind == Kind::Button) continue;
        if (c.kind == Kind::Joystick) {
            auto& stick = static_cast<OnScreenJoystick&>(*control);
            stick.held = true;
            stick.value = c.value;
            stick.knob = c.knob;
            if (!stick.horizontal_axis.empty()) set_axis(stick.horizontal_axis, c.value.x);
            if (!stick.vertical_axis.empty()) set_axis(stick.vertical_axis, c.value.y);
        } else {
            auto& hold = static_cast<OnScreenButton&>(*control);
            hold.held = true;
            // Two fingers, or two controls sharing a name, give one entry, so the name stays held
            // until the last of them lets go.
            if (!hold.button.empty() && !has_button(hold.button)) {
                buttons.push_back(&hold.button);
            }
        }
        shown_held_.push_back(c.control);
    }

    // An axis driven last pass but not in this one is set to zero once. It then drops out of
    // `driven_axes_`, so later passes leave it alone. This must run before the names are
    // overwritten below.
    for (const std::string& name : driven_axes_) {
        if (!has_axis(name)) input.set_axis(name, 0.0f);
    }
    // Kept as copies (the controls may go), assigned in place to keep their storage.
    driven_axes_.resize(axes.size());
    for (std::size_t i = 0; i < axes.size(); ++i) {
        input.set_axis(*axes[i].first, axes[i].second);
        driven_axes_[i] = *axes[i].first;
    }
    // The same hand-over for buttons: a name is released once, when no capture holds it any more.
    for (const std::string& name : held_buttons_) {
        if (!has_button(name)) input.set_button(name, false);
    }
    // Held again every frame, so a key let go elsewhere cannot drop a finger's hold.
    for (const std::string* name : buttons) input.set_button(*name, true);
    held_buttons_.resize(buttons.size());
    for (std::size_t i = 0; i < buttons.size(); ++i) held_buttons_[i] = *buttons[i];
}

// With no captures left, applying the outputs recentres the sticks, zeroes their axes and releases
// held buttons. A Button under a finger ends without its press.
void UISystem::cancel_all(Input& input) {
    captures_.clear();
    apply_outputs(input);
}

// A Button counts as pressed only while the finger is over it, matching what a release would do;
// sticks and hold buttons count for as long as they are captured, even if the finger has slid
// away.
bool UISystem::pressed(const Component& control) const {
    return std::any_of(captures_.begin(), captures_.end(), [&](const Capture& c) {
        return c.control.get() == &control && (c.kind != Kind::Button || c.over);
    });
}

void UISystem::draw_image(ImDrawList& list, const Rect& rect, const std::string& shape,
                          std::uint32_t color) {
    const glm::vec2 centre = rect.center();
    const float radius = std::min(rect.w, rect.h) * 0.5f;
    if (shape == "circle") {
        list.AddCircleFilled(im(centre), radius, color, 24);
    } else if (shape == "diamond") {
        // Narrower than tall: a 100 by 60 rect has radius 30, so the diamond is 60 px high and 48
        // px wide.
        const float half_w = radius * 0.8f;
        list.AddQuadFilled(im(centre + glm::vec2(0, -radius)), im(centre + glm::vec2(half_w, 0)),
                           im(centre + glm::vec2(0, radius)), im(centre + glm::vec2(-half_w, 0)),
                           color);
    } else {
        // A shape name other than the two above fills the whole rect.
        list.AddRectFilled(im(rect.min()), im(rect.max()), color);
    }
}

void UISystem::draw(World& world) const {
    if (!imgui_frame_open()) return;
    draw(world, *ImGui::GetBackgroundDrawList());
}

void UISystem::draw(World& world, ImDrawList& list) const {
    // GetIO needs a current context. Without one the atlas is null and texts are skipped, while
    // the rest still goes into the given list.
    const ImFontAtlas* atlas = ImGui::GetCurrentContext() ? ImGui::GetIO().Fonts : nullptr;
    // Laid out afresh, because the pointer pass skips its layout when no finger is down and
    // `layout_` may then be out of date.
    const std::vector<UiElement> layout = layout_ui(world);
    // Each element's fade: its own times its parent's (parents come first).
    std::vector<float>& alphas = alphas_;
    alphas.assign(layout.size(), 1.0f);
    for (std::size_t i = 0; i < layout.size(); ++i) {
        const UiElement& element = layout[i];
        const GameObject& object = *element.object;
        // The parent's value already includes its own ancestors: a fade of 0.5 inside another of
        // 0.5 gives 0.25.
        float alpha = element.parent >= 0 ? alphas[static_cast<std::size_t>(element.parent)] : 1.0f;
        if (const UIFade* fade = object.get_component<UIFade>(); fade && fade->enabled()) {
            alpha *= std::clamp(fade->alpha, 0.0f, 1.0f);
        }
        alphas[i] = alpha;
        // Checking enabled() is enough here, as the layout holds active objects only. Within one
        // object the image is drawn first and the text last, on top.
        if (const UIImage* image = object.get_component<UIImage>(); image && image->enabled()) {
            const std::uint32_t color =
                pack_color(faded(image->color * tint_of(object, *this), alpha));
            draw_image(list, element.rect, image->shape, color);
        }
        if (const auto* stick = object.get_component<OnScreenJoystick>();
            stick && stick->enabled()) {
            draw_stick(list, element, *stick, alpha);
        }
        if (const UIShapes* shapes = object.get_component<UIShapes>();
            shapes && shapes->enabled()) {
            draw_shapes(list, element, *shapes);
        }
        if (const UIText* text = object.get_component<UIText>(); text && text->enabled() && atlas) {
            draw_text(list, *atlas, element, *text, alpha);
        }
    }
}

// Asks whether a finger at the centre of the control's rect would get to it. A control covered
// just there gives false, even if its edges are free; a catching image among its own children
// still leads back to it.
bool reachable(World& world, const Component& control) {
    if (!control.active_and_enabled()) return false;
    const std::vector<UiElement> layout = layout_ui(world);
    for (const UiElement& element : layout) {
        if (element.object != &control.game_object()) continue;
        return hit_test(layout, element.rect.center()).control == &control;
    }
    return false;  // its canvas is off
}

}  // namespace engine
