#pragma once

#include "platform/core/class_registry.h"
#include "platform/core/component.h"

namespace game {

// The ad trigger. Any component asks for an interstitial by raising one of
// these class-wide flags; only the trigger reads and clears them.
class rotator_reclam : public engine::Component {
public:
    static bool reclam_on_easy;  // a chance of an interstitial
    static bool reclam_on_hard;  // an interstitial now

    static void describe(engine::ClassBuilder<rotator_reclam>& c);
};

}  // namespace game
