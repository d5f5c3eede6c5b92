#pragma once

#include <array>
#include <optional>
#include <string>

#include "platform/core/handle.h"

namespace engine {
class GameObject;
class UIText;
}  // namespace engine

namespace game {

// A number as the garage labels write it: general format with up to 7
// significant digits, whole numbers without a decimal point (900 -> "900").
std::string garage_number_text(float value);

// One level upgrade's row of the price list.
struct PriceTag {
    const float& level;
    int top;                                           // no price shown at this level
    const engine::Handle<engine::GameObject>& tag;     // hidden at the top level
    const engine::Handle<engine::UIText>& price;       // crystals for the next level
    const engine::Handle<engine::UIText>& level_text;  // the current level
};

// The garage's labels: the balances of both screens and the kill meter,
// written whenever a value changes, and the price list of the showroom.
class GarageLabels {
public:
    struct Balances {
        const engine::Handle<engine::UIText>& money;  // in the garage
        const engine::Handle<engine::UIText>& crystals;
        const engine::Handle<engine::UIText>& money_menu;  // in the drive, "x 900"
        const engine::Handle<engine::UIText>& crystals_menu;
        const engine::Handle<engine::UIText>& kill_meter;
        const float& killed;
    };

    GarageLabels(const Balances& balances, const std::array<PriceTag, 3>& price_tags,
                 const engine::Handle<engine::UIText>& paint_price);

    void update_balances();
    void update_price_tags() const;

private:
    // The values the labels were last written from; they are written again
    // only when one changes, not every frame.
    struct Shown {
        float money = 0.0f;
        float crystals = 0.0f;
        float killed = 0.0f;
    };

    Balances balances_;
    std::array<PriceTag, 3> price_tags_;
    const engine::Handle<engine::UIText>& paint_price_;
    std::optional<Shown> shown_;
};

}  // namespace game
