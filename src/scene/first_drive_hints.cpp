/*
 * Walks a list of hint objects in order, showing the first whose seen key is absent from the
 * preference store. Starting builds the keys and log lines that update later reads by hint index.
 * An update picks the hint, checks that hints may show now, waits out the gap, then shows the hint
 * until its time runs out or a tap lands. Writing the key is what moves the next update on to the
 * following hint.
 */
#include "scene/first_drive_hints.h"

#include <algorithm>

#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/prefs/pref_store.h"

namespace game {
namespace {

constexpr const char* kHintPrefix = "hint_";

}  // namespace

std::string first_drive_hints::seen_key(const std::string& object_name) {
    // "hint_steer" and plain "steer" both become "hint_seen_steer"; the prefix is cut only at the
    // start of the name.
    const std::string name = object_name.rfind(kHintPrefix, 0) == 0
                                 ? object_name.substr(std::char_traits<char>::length(kHintPrefix))
                                 : object_name;
    return kSeenPrefix + name;
}

void first_drive_hints::describe(engine::ClassBuilder<first_drive_hints>& c) {
    c.field("hints", &first_drive_hints::hints)
        .field("drive_controls", &first_drive_hints::drive_controls)
        .field("covers", &first_drive_hints::covers)
        .field("seconds", &first_drive_hints::seconds)
        .field("gap", &first_drive_hints::gap);
}

void first_drive_hints::start() {
    // The negated tests also catch NaN, which a plain `seconds <= 0` would let through.
    if (!(seconds > 0.0f)) seconds = 4.0f;
    if (!(gap >= 0.0f)) gap = 1.0f;
    keys_.clear();
    announcements_.clear();
    for (const auto& hint : hints) {
        keys_.push_back(hint ? seen_key(hint->name()) : std::string());
        announcements_.push_back("Hint shown: " +
                                 keys_.back().substr(std::char_traits<char>::length(kSeenPrefix)));
    }
    hide_all();
}

void first_drive_hints::hide_all() {
    for (const auto& hint : hints) {
        if (hint && hint->active_self()) hint->set_active(false);
    }
}

int first_drive_hints::next_unseen() const {
    const engine::PrefStore& prefs = world().prefs();
    for (std::size_t i = 0; i < hints.size(); ++i) {
        // Presence of the key decides, not its value. Empty handles are passed over, so update can
        // dereference the hint at the returned index.
        if (hints[i] && !prefs.has_key(keys_[i])) return static_cast<int>(i);
    }
    return -1;
}

bool first_drive_hints::can_show() const {
    if (!drive_controls || !drive_controls->active_in_hierarchy()) return false;
    // Paused (the pause screen, the city map) or held under an ad.
    if (!(world().time().scale() > 0.0f)) return false;
    return std::none_of(covers.begin(), covers.end(),
                        [](const auto& cover) { return cover && cover->active_in_hierarchy(); });
}

bool first_drive_hints::tapped(const engine::GameObject& hint) {
    const auto& pointers = world().input().pointers();
    const bool lifted = std::any_of(pointers.begin(), pointers.end(),
                                    [](const engine::Pointer& p) { return p.released; });
    if (!lifted) return false;
    // A hint takes no touch of its own (what lies under it still gets it), so
    // it finds itself in the layout only when a finger comes up.
    engine::layout_ui(world(), world().screen(), layout_);
    for (const engine::UiElement& element : layout_) {
        if (element.object != &hint) continue;
        return std::any_of(pointers.begin(), pointers.end(), [&](const engine::Pointer& p) {
            return p.released && element.rect.contains(p.position);
        });
    }
    // A hint that is not in the layout cannot be tapped.
    return false;
}

void first_drive_hints::update() {
    if (finished_) return;
    const int next = next_unseen();
    if (next < 0) {
        hide_all();
        // Latched: later updates return at once and look up no keys.
        finished_ = true;
        return;
    }
    if (next != current_) {
        hide_all();
        current_ = next;
        waited_ = shown_for_ = 0.0f;
        announced_ = false;
    }
    // Hidden, not ended: a hint cut short by a pause shows its rest after it.
    if (!can_show()) {
        hide_all();
        return;
    }
    const float dt = world().time().delta_time;
    // With a gap of 1 and frames of 0.25 s, four frames wait and the fifth shows the hint. Time
    // already waited is kept across a pause.
    if (waited_ < gap) {
        waited_ += dt;
        return;
    }
    engine::GameObject& hint = *hints[static_cast<std::size_t>(current_)];
    // Also the way back after a pause: announced_ keeps the log line from repeating, and
    // shown_for_ carries on from where it stopped. Timing and taps begin on the following frame.
    if (!hint.active_self()) {
        hint.set_active(true);
        if (!announced_) engine::log::write(announcements_[static_cast<std::size_t>(current_)]);
        announced_ = true;
        return;
    }
    shown_for_ += dt;
    if (shown_for_ >= seconds || tapped(hint)) {
        world().prefs().set_float(keys_[static_cast<std::size_t>(current_)], 1.0f);
        hide_all();
    }
}

}  // namespace game
