/*
 * Runs the single ad that can be on screen, from open() through its countdown to close(). tick()
 * marks the ad watched once its time is up, take_pointers() turns lifted fingers into a click or a
 * close, and both end the ad through close(). The game clock is held from open() to close(), so
 * the caller passes in a separate time that keeps running.
 */
#include "platform/ads/ad_overlay.h"

#include <algorithm>
#include <cmath>

namespace engine {

int AdOverlay::seconds_left(double now) const {
    if (!up_ || watched_) return 0;
    const double left = static_cast<double>(show_.seconds) - (now - started_);
    // With 5 seconds to show and 0.2 gone, 4.8 rounds up to 5. The tiny subtraction keeps rounding
    // noise from adding a second.
    return std::max(0, static_cast<int>(std::ceil(left - 1e-9)));
}

bool AdOverlay::open(Show show, double now) {
    if (up_) return false;
    show_ = std::move(show);
    up_ = true;
    game_clock_.held = true;
    watched_ = false;
    started_ = now;
    return true;
}

void AdOverlay::tick(double now) {
    if (!up_) return;
    if (!watched_ && now - started_ + 1e-9 >= static_cast<double>(show_.seconds)) {
        // Set before the callback and tested above, so on_watched runs once per ad.
        watched_ = true;
        if (show_.on_watched) show_.on_watched();
    }
    if (watched_ && auto_close_) close();
}

bool AdOverlay::take_pointers(Input& input, const ScreenSize& screen) {
    if (!up_) return false;
    const Rect close_area = close_rect(screen);
    const Rect card = card_rect(screen);
    bool close_now = false;
    bool clicked = false;
    for (Pointer& p : input.pointers()) {
        // Fingers still down are claimed as well, before the release test.
        p.owner = this;
        if (!p.released) continue;
        // A finger counts where it went down and came up, like a phone's button.
        if (close_area.contains(p.start) && close_area.contains(p.position)) {
            close_now = true;
        } else if (card.contains(p.start) && card.contains(p.position)) {
            clicked = true;
        }
    }
    // The click must go first, because close() moves the callbacks out of show_.
    if (clicked && show_.on_click) show_.on_click();
    if (close_now) close();
    return true;
}

void AdOverlay::close() {
    if (!up_) return;
    up_ = false;
    game_clock_.held = false;
    // The ad is taken down and its callbacks moved out before on_close runs, so that handler can
    // open another ad without it being refused or wiped.
    Show ended = std::move(show_);
    show_ = {};
    if (ended.on_close) ended.on_close(watched_);
}

Rect AdOverlay::card_rect(const ScreenSize& screen) {
    const float w = static_cast<float>(screen.width);
    const float h = static_cast<float>(screen.height);
    return {w * 0.15f, h * 0.15f, w * 0.7f, h * 0.7f};
}

Rect AdOverlay::close_rect(const ScreenSize& screen) {
    // At least 96 px, a fingertip on a phone, in the top-right corner.
    const float side = std::max(96.0f, static_cast<float>(screen.height) * 0.12f);
    // On a 1280 by 720 screen the side is 96, since 12% of the height is only 86.4, and the left
    // edge lands at 1168.
    return {static_cast<float>(screen.width) - side - 16.0f, 16.0f, side, side};
}

}  // namespace engine
