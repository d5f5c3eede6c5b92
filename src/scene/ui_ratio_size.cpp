/*
 * Fits the garage and game panels to the screen's shape by scaling them once, at start. The
 * width-to-height ratio, with a small offset added, is classed as pad, normal or long, and the
 * class picks one column of a table with a row per panel. The rows name panels by member pointer,
 * so one loop covers them all. A ratio that fits no class leaves the panels untouched and logs
 * nothing.
 */
#include "scene/ui_ratio_size.h"

#include "platform/core/log.h"
#include "platform/core/world.h"

namespace game {
namespace {

using Panel = engine::Handle<engine::GameObject> UI_ratio_size::*;

// One row of the layout table: a panel and its scale in the pad, normal and
// long layouts, in the order the panels are scaled.
struct PanelScales {
    // Names a field of the class, not an object, so the table can be shared and is resolved
    // against an instance in start.
    Panel panel;
    glm::vec3 pad, normal, wide;
};

constexpr glm::vec3 kOne{1, 1, 1};
// Shared by the five buy-car panels so that they keep one size in the long layout.
constexpr glm::vec3 kBuyCarLong{0.85f, 0.85f, 1};

// A new panel needs a row here as well as its field, or it is not scaled. Only the last row
// differs from 1 outside the long layout.
const PanelScales kLayout[] = {
    {&UI_ratio_size::UIgarage_panel_left, kOne, kOne, {0.8f, 1, 1}},
    {&UI_ratio_size::UIgarage_panel_up, kOne, kOne, {1.045f, 0.85f, 1}},
    {&UI_ratio_size::UIgarage_panel_upgrades_buttons, kOne, kOne, {1, 0.8f, 1}},
    {&UI_ratio_size::UIgarage_panel_up_coins, kOne, kOne, {0.85f, 1, 1}},
    {&UI_ratio_size::UIgarage_panel_rewarded, kOne, kOne, {0.8f, 0.8f, 1}},
    {&UI_ratio_size::UIgame_panel_up, kOne, kOne, {0.85f, 0.85f, 1}},
    {&UI_ratio_size::UIgame_panel_right, kOne, kOne, {0.85f, 0.85f, 1}},
    {&UI_ratio_size::UIgame_panel_buy_car02, kOne, kOne, kBuyCarLong},
    {&UI_ratio_size::UIgame_panel_buy_car03, kOne, kOne, kBuyCarLong},
    {&UI_ratio_size::UIgame_panel_buy_car04, kOne, kOne, kBuyCarLong},
    {&UI_ratio_size::UIgame_panel_buy_car05, kOne, kOne, kBuyCarLong},
    {&UI_ratio_size::UIgame_panel_buy_car06, kOne, kOne, kBuyCarLong},
    {&UI_ratio_size::UIgame_panel_rate_it, {0.9f, 0.9f, 1}, {0.9f, 0.9f, 1}, {0.7f, 0.7f, 1}},
};

}  // namespace

void UI_ratio_size::describe(engine::ClassBuilder<UI_ratio_size>& c) {
    c.field("UIgarage_panel_left", &UI_ratio_size::UIgarage_panel_left)
        .field("UIgarage_panel_up", &UI_ratio_size::UIgarage_panel_up)
        .field("UIgarage_panel_upgrades_buttons", &UI_ratio_size::UIgarage_panel_upgrades_buttons)
        .field("UIgarage_panel_up_coins", &UI_ratio_size::UIgarage_panel_up_coins)
        .field("UIgarage_panel_rewarded", &UI_ratio_size::UIgarage_panel_rewarded)
        .field("UIgame_panel_up", &UI_ratio_size::UIgame_panel_up)
        .field("UIgame_panel_right", &UI_ratio_size::UIgame_panel_right)
        .field("UIgame_panel_buy_car02", &UI_ratio_size::UIgame_panel_buy_car02)
        .field("UIgame_panel_buy_car03", &UI_ratio_size::UIgame_panel_buy_car03)
        .field("UIgame_panel_buy_car04", &UI_ratio_size::UIgame_panel_buy_car04)
        .field("UIgame_panel_buy_car05", &UI_ratio_size::UIgame_panel_buy_car05)
        .field("UIgame_panel_buy_car06", &UI_ratio_size::UIgame_panel_buy_car06)
        .field("UIgame_panel_rate_it", &UI_ratio_size::UIgame_panel_rate_it)
        .field("display_ratio", &UI_ratio_size::display_ratio)
        .field("screen_height", &UI_ratio_size::screen_height)
        .field("screen_width", &UI_ratio_size::screen_width)
        .field("ratio_type", &UI_ratio_size::ratio_type);
}

// Takes the ratio with the offset already added. 1920 x 1080 arrives as about 1.788 and is normal,
// 2400 x 1080 as about 2.232 and is long, and 4:3 as about 1.343 and is pad.
UI_ratio_size::RatioType UI_ratio_size::classify(float ratio) {
    if (ratio > 1.7f && ratio < 2.0f) return kNormal;
    if (ratio > 2.0f) return kLong;
    if (ratio < 1.7f) return kPad;
    // A NaN ratio also ends here, since each comparison with it is false.
    return kNone;
}

void UI_ratio_size::start() {
    // Both sizes become float before the division; as integers, 1920 / 1080 would give 1.
    screen_height = static_cast<float>(world().screen().height);
    screen_width = static_cast<float>(world().screen().width);
    // The offset moves the cutoffs to true ratios of 1.69 and 1.99, so a 2:1 screen gives 2.01 and
    // lands in the long layout instead of on the boundary.
    display_ratio = screen_width / screen_height + 0.01f;
    ratio_type = classify(display_ratio);
    if (ratio_type == kNone) return;

    for (const PanelScales& row : kLayout) {
        // kNone has already returned, so the last branch can only mean normal.
        const glm::vec3& scale = ratio_type == kPad    ? row.pad
                                 : ratio_type == kLong ? row.wide
                                                       : row.normal;
        // Every panel is required; one left unset is a content fault, skipped
        // rather than crashed on.
        if (engine::GameObject* panel = (this->*row.panel).get()) {
            panel->transform().set_local_scale(scale);
        }
    }
    engine::log::write(ratio_type == kPad    ? "Pad_display"
                       : ratio_type == kLong ? "Long_display"
                                             : "Normal_display");
}

}  // namespace game
