#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/class_registry.h"
#include "platform/core/component.h"
#include "platform/core/handle.h"

namespace engine {

class MeshRenderer;

// A junction's traffic light: its groups of approaches get green in turn,
// each for `green_time`, then yellow, then all stay red for
// `clearance_time` before the next group's green. The phase follows game
// time (shifted by `offset`), so lights are repeatable and need no state.
//
// Each lamp head shows one group: red_lamps[i], yellow_lamps[i] and
// green_lamps[i] belong to group lamp_groups[i]; the lit lamp takes its
// colour, the others go dark.
class TrafficLight : public Component {
public:
    enum class Signal { green, yellow, red };

    int groups = 2;               // [Limit: >= 1]
    float green_time = 8.0f;      // [Units: s] [Limit: > 0]
    float yellow_time = 2.0f;     // [Units: s] [Limit: >= 0]
    float clearance_time = 1.5f;  // [Units: s] [Limit: >= 0] all red between groups
    float offset = 0.0f;          // [Units: s] added to game time
    std::vector<Handle<MeshRenderer>> red_lamps;
    std::vector<Handle<MeshRenderer>> yellow_lamps;
    std::vector<Handle<MeshRenderer>> green_lamps;
    std::vector<int> lamp_groups;

    static void describe(ClassBuilder<TrafficLight>& c);

    void start();
    void update();

    Signal signal(int group) const;
    // [Units: s] how long the cycle runs before it repeats.
    float cycle() const;

private:
    void show();

    std::uint64_t shown_ = 0;  // the signals the lamps show
    bool shown_valid_ = false;
};

}  // namespace engine
