/*
 * Paints the ad with ImGui's foreground draw list, back to front: a dark veil, the card with its
 * badge, title and status line, then the close button. It only reads the overlay's state. The card
 * and close rectangles come from the same functions that the touch handling uses, so what is drawn
 * and what reacts stay aligned.
 */
#include <imgui.h>

#include <string>

#include "platform/ads/ad_overlay.h"
#include "platform/ui/ui_imgui.h"

namespace engine {
namespace {

ImVec2 im(glm::vec2 v) { return {v.x, v.y}; }

void centred_text(ImDrawList& list, const ImFontAtlas& atlas, float size, const Rect& rect,
                  const std::string& text, std::uint32_t color) {
    ImFont* font = pick_font(atlas, size);
    if (!font) return;
    for (const TextLine& line : layout_text(*font, size, text, rect, TextAlignment::Center)) {
        // Each line is a pair of offsets into text, so wrapped lines are drawn without copying the
        // string.
        list.AddText(font, size, im(line.position), color, text.data() + line.begin,
                     text.data() + line.end);
    }
}

}  // namespace

void draw_ad_overlay(const AdOverlay& overlay, World& world) {
    if (!overlay.up() || !imgui_frame_open()) return;
    ImDrawList& list = *ImGui::GetForegroundDrawList();
    const ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
    const ScreenSize screen = world.screen();
    const double now = world.time().unscaled_time;
    const float h = static_cast<float>(screen.height);

    list.AddRectFilled({0, 0}, {static_cast<float>(screen.width), h},
                       pack_color({0.0f, 0.0f, 0.0f, 0.85f}));
    const Rect card = AdOverlay::card_rect(screen);
    list.AddRectFilled(im(card.min()), im(card.max()), pack_color({0.93f, 0.93f, 0.9f, 1.0f}),
                       12.0f);
    const std::uint32_t ink = pack_color({0.1f, 0.1f, 0.12f, 1.0f});
    // Badge and text sizes follow the screen height: at 1000 px the badge is 100 by 60 px.
    const Rect badge{card.x + 16.0f, card.y + 16.0f, h * 0.1f, h * 0.06f};
    list.AddRectFilled(im(badge.min()), im(badge.max()), pack_color({0.95f, 0.75f, 0.1f, 1.0f}),
                       4.0f);
    centred_text(list, atlas, h * 0.045f, badge, "ad", ink);
    centred_text(list, atlas, h * 0.07f, {card.x, card.y + card.h * 0.2f, card.w, card.h * 0.3f},
                 overlay.shown().title, ink);
    const int left = overlay.seconds_left(now);
    std::string status;
    if (overlay.shown().rewarded) {
        status = overlay.watched() ? "Reward earned. Close the ad to go on"
                                   : "Reward in " + std::to_string(left) + " s";
    } else {
        status = overlay.watched() ? "Close the ad to go on" : std::to_string(left);
    }
    // The status band covers 55% to 80% of the card's height, below the title's band of 20% to
    // 50%.
    centred_text(list, atlas, h * 0.06f, {card.x, card.y + card.h * 0.55f, card.w, card.h * 0.25f},
                 status, ink);

    const Rect close = AdOverlay::close_rect(screen);
    // Half the width as corner radius makes the square a circle, though touches count over the
    // whole square.
    list.AddRectFilled(im(close.min()), im(close.max()), pack_color({0.2f, 0.2f, 0.22f, 0.95f}),
                       close.w * 0.5f);
    centred_text(list, atlas, close.h * 0.6f, close, "X", pack_color({1, 1, 1, 1}));
}

}  // namespace engine
