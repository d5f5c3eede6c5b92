#pragma once

#include "economy/dimmable_control.h"
#include "economy/garage_widgets.h"
#include "platform/core/handle.h"

namespace engine {
class Component;
class GameObject;
class UIText;
}  // namespace engine

namespace game {

// The garage's three panels: the no-crystals prompt, the watch-video panel
// and the money-for-crystals exchange, with the controls that open and close
// them. Each panel is up while its flag is set.
class GaragePanels {
public:
    static constexpr float kExchangeMoney = 1000.0f;  // money paid for one crystal

    struct Panels {
        bool& nocoins;    // the no-crystals prompt is up
        bool& coins_buy;  // the watch-video panel is up
        bool& exchange;   // the exchange panel is up
        const engine::Handle<engine::GameObject>& addcoins;
        const engine::Handle<engine::GameObject>& watchvideo;
        const engine::Handle<engine::GameObject>& exchange_panel;
        const engine::Handle<engine::UIText>& exchange_text_ok;
        const engine::Handle<engine::UIText>& exchange_text_no_money;
        // The exchange panel's OK and the no-crystals prompt's exchange offer;
        // both look unavailable while the money does not pay for a crystal.
        const engine::Handle<engine::GameObject>& exchange_ok_button;
        const engine::Handle<engine::GameObject>& addcoins_exchange_button;
    };

    // `host` is the garage component: its world keeps the store.
    GaragePanels(const engine::Component& host, const Panels& panels,
                 const garage_widgets::ButtonClick& click);

    // Every panel down, and the controls' looks taken at rest.
    void start();
    // A later flag overrides an earlier one; with none set the panels stay as they are.
    void update();

    // The prompt and the watch-video panel block purchases and leaving the garage.
    bool blocking() const { return panels_.nocoins || panels_.coins_buy; }
    bool any_up() const { return blocking() || panels_.exchange; }
    // A purchase without enough crystals: the prompt shows from the next frame.
    void open_prompt() { panels_.nocoins = true; }

    void open_exchange();
    void exchange_ok();
    void addcoins_ok();
    void addcoins_exchange();
    void open_watchvideo();
    void close_all();
    void watch();

private:
    static bool exchange_affordable();

    const engine::Component& host_;
    Panels panels_;
    const garage_widgets::ButtonClick& click_;
    DimmableControl exchange_ok_look_;
    DimmableControl addcoins_exchange_look_;
};

}  // namespace game
