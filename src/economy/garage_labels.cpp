/*
 * Turns the garage's numbers into label text. The balances are checked against the values last
 * written, so their five labels are rewritten only after a change, while the price rows and the
 * paint price are rewritten on every call. Levels, the kill count and the label handles are read
 * through references bound at construction, so what they refer to must outlive this object.
 */
#include "economy/garage_labels.h"

#include <cmath>
#include <cstdio>

#include "economy/garage_purchases.h"
#include "economy/garage_widgets.h"
#include "economy/money.h"

namespace game {

using garage_widgets::set_active;
using garage_widgets::set_text;

std::string garage_number_text(float value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.7g", static_cast<double>(value));
    return buffer;
}

GarageLabels::GarageLabels(const Balances& balances, const std::array<PriceTag, 3>& price_tags,
                           const engine::Handle<engine::UIText>& paint_price)
    : balances_(balances), price_tags_(price_tags), paint_price_(paint_price) {}

void GarageLabels::update_balances() {
    // Money is compared after flooring, so going from 900.2 to 900.7 rewrites nothing, while
    // reaching 901 does. shown_ is empty before the first call, which forces the first write.
    const Shown now{std::floor(money::money1), money::crystal1, balances_.killed};
    if (shown_ && shown_->money == now.money && shown_->crystals == now.crystals &&
        shown_->killed == now.killed) {
        return;
    }
    shown_ = now;
    const std::string money_now = garage_number_text(std::floor(money::money1));
    const std::string crystals_now = garage_number_text(money::crystal1);
    set_text(balances_.money, money_now);
    set_text(balances_.crystals, crystals_now);
    set_text(balances_.money_menu, "x " + money_now);
    set_text(balances_.crystals_menu, "x " + crystals_now);
    set_text(balances_.kill_meter, "  Zombie killed: " + garage_number_text(now.killed));
}

void GarageLabels::update_price_tags() const {
    for (const PriceTag& row : price_tags_) {
        // A level that is no whole number in range leaves its row as it is.
        for (int k = 0; k <= row.top; ++k) {
            // With top 3, level 2 shows the tag with price 3 and level text 2; level 3 hides the
            // tag and leaves the old price text under it.
            if (row.level != static_cast<float>(k)) continue;
            set_active(row.tag, k < row.top);
            if (k < row.top) set_text(row.price, std::to_string(GaragePurchases::price_from(k)));
            set_text(row.level_text, std::to_string(k));
        }
    }
    set_text(paint_price_, std::to_string(GaragePurchases::kPaintPrice));
}

}  // namespace game
