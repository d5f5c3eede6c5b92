#pragma once

#include <functional>
#include <string>

#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/ui/rect.h"

namespace engine {

// A shown ad covering the screen: a labelled card, a countdown and a close
// control. While it is up it takes every touch and holds the game (no game
// time passes, no game sound plays); the game's own time scale, its pause,
// is left alone. Its clock is the run's unscaled time, so the ad plays out.
class AdOverlay {
public:
    explicit AdOverlay(Time& game_clock) : game_clock_(game_clock) {}

    struct Show {
        std::string title;  // "First network ad", ...
        bool rewarded = false;
        float seconds = 5.0f;  // [Limit: > 0] [Units: s] the countdown
        std::function<void()> on_click;
        std::function<void()> on_watched;  // once, when the countdown ends
        // When it goes; true if the countdown had ended.
        std::function<void(bool watched)> on_close;
    };

    bool up() const { return up_; }
    const Show& shown() const { return show_; }
    // Whole seconds left, rounded up; 0 once watched.
    int seconds_left(double now) const;
    bool watched() const { return watched_; }
    // Headless runs close an ad by themselves once it has been watched.
    void set_auto_close(bool auto_close) { auto_close_ = auto_close; }

    // Places an ad on the screen; false if one is already up.
    bool open(Show show, double now);
    // Ends the countdown when due (and closes a watched ad if auto-closing).
    void tick(double now);
    // Takes the frame's touches: a finger lifted over the close control
    // closes the ad, one lifted over the card clicks it. True while up.
    // Called before tick(), with the ad as the player last saw it: a finger
    // that came down on a drawn ad is the ad's, also if the ad ends in this
    // frame, and stays the ad's until it lifts.
    bool take_pointers(Input& input, const ScreenSize& screen);
    void close();

    // Where the parts sit on a screen (pixels, top-left origin).
    static Rect card_rect(const ScreenSize& screen);
    static Rect close_rect(const ScreenSize& screen);

private:
    Time& game_clock_;
    Show show_;
    bool up_ = false;
    bool watched_ = false;
    bool auto_close_ = false;
    double started_ = 0.0;
};

// Draws the overlay over everything into the open ImGui frame; nothing
// without one or while no ad is up.
void draw_ad_overlay(const AdOverlay& overlay, World& world);

}  // namespace engine
