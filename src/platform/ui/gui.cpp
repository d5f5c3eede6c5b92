/*
 * Records each label for the current frame and also draws it when an ImGui frame is open. Nothing
 * resets the state at a frame's start; the first label() or set_color() call that sees a new frame
 * count does it.
 */
#include "platform/ui/gui.h"

#include <imgui.h>

#include "platform/core/world.h"
#include "platform/ui/ui_imgui.h"

namespace engine {

Gui::Gui(World& world) : time_(world.time()) {}

void Gui::begin_frame_if_new() {
    if (current()) return;
    frame_ = time_.frame_count;
    used_ = 0;
    color_ = glm::vec4(1.0f);
}

void Gui::label(const Rect& rect, std::string_view text) {
    begin_frame_if_new();
    // Grows only when every kept entry is in use this frame.
    if (used_ == labels_.size()) labels_.emplace_back();
    Label& entry = labels_[used_++];
    entry.rect = rect;
    entry.text.assign(text);
    entry.color = color_;
    // The label is already recorded here, so leaving early skips only the drawing.
    if (text.empty() || !imgui_frame_open()) return;
    ImFont* font = pick_font(*ImGui::GetIO().Fonts, kFontSize);
    if (!font) return;
    const ImVec4 clip{rect.x, rect.y, rect.x + rect.w, rect.y + rect.h};
    ImGui::GetForegroundDrawList()->AddText(font, kFontSize, ImVec2(rect.x, rect.y),
                                            pack_color(color_), text.data(),
                                            text.data() + text.size(), rect.w, &clip);
}

void Gui::set_color(const glm::vec4& color) {
    begin_frame_if_new();
    color_ = color;
}

// Being const, the readers cannot reset stale state, so they report a fresh frame's values
// instead.
glm::vec4 Gui::color() const { return current() ? color_ : glm::vec4(1.0f); }

std::span<const Gui::Label> Gui::labels() const {
    if (!current()) return {};
    return std::span<const Label>(labels_.data(), used_);
}

Gui& gui(World& world) { return world.service<Gui>(); }

}  // namespace engine
