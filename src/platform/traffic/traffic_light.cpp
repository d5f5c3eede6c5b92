/*
 * Works out each group's signal from game time alone and paints the lamps to match. The cycle is
 * cut into equal slots, one per group, and signal() finds where the current time falls in a
 * group's slot. show() runs at start and on every update, but touches materials only when the
 * combined signals differ from those last painted.
 */
#include "platform/traffic/traffic_light.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <glm/vec4.hpp>

#include "platform/core/world.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"

namespace engine {
namespace {

const glm::vec4 kRedLit{1.0f, 0.12f, 0.08f, 1.0f};
const glm::vec4 kYellowLit{1.0f, 0.78f, 0.1f, 1.0f};
const glm::vec4 kGreenLit{0.15f, 1.0f, 0.35f, 1.0f};
const glm::vec4 kDark{0.1f, 0.1f, 0.1f, 1.0f};

void paint(const Handle<MeshRenderer>& lamp, const glm::vec4& color) {
    MeshRenderer* renderer = lamp.get();
    if (!renderer) return;
    if (auto material = renderer->material_instance()) material->color = color;
}

}  // namespace

void TrafficLight::describe(ClassBuilder<TrafficLight>& c) {
    c.field("groups", &TrafficLight::groups)
        .field("green_time", &TrafficLight::green_time)
        .field("yellow_time", &TrafficLight::yellow_time)
        .field("clearance_time", &TrafficLight::clearance_time)
        .field("offset", &TrafficLight::offset)
        .field("red_lamps", &TrafficLight::red_lamps)
        .field("yellow_lamps", &TrafficLight::yellow_lamps)
        .field("green_lamps", &TrafficLight::green_lamps)
        .field("lamp_groups", &TrafficLight::lamp_groups);
}

// With the defaults a slot is 8 + 2 + 1.5 = 11.5 s, so two groups make a 23 s cycle. The lower
// bounds keep it above zero for the fmod in signal(), which must clamp the same way.
float TrafficLight::cycle() const {
    const float slot =
        std::max(green_time, 0.1f) + std::max(yellow_time, 0.0f) + std::max(clearance_time, 0.0f);
    return static_cast<float>(std::max(groups, 1)) * slot;
}

TrafficLight::Signal TrafficLight::signal(int group) const {
    const float green = std::max(green_time, 0.1f);
    const float yellow = std::max(yellow_time, 0.0f);
    const float slot = green + yellow + std::max(clearance_time, 0.0f);
    const double t =
        std::fmod(world().time().time + static_cast<double>(offset), static_cast<double>(cycle()));
    // fmod keeps the sign of its input, so a negative time is moved up by one cycle. At t = 20
    // with the defaults, group 1 is 8.5 s into its slot: yellow. A group number below 0 or past
    // the last never falls in its slot and stays red.
    const double into = (t < 0.0 ? t + cycle() : t) - static_cast<double>(group) * slot;
    if (into < 0.0 || into >= slot) return Signal::red;
    if (into < green) return Signal::green;
    if (into < green + yellow) return Signal::yellow;
    return Signal::red;
}

void TrafficLight::start() { show(); }

void TrafficLight::update() { show(); }

void TrafficLight::show() {
    // Repaint only when some group's signal changed.
    std::uint64_t key = 0;  // one base-3 digit per group; wraps harmlessly past 40 groups
    for (int g = 0; g < std::max(groups, 1); ++g)
        key = key * 3 + static_cast<std::uint64_t>(signal(g));
    // The flag forces the first paint: a single green group has key 0, the same as the initial
    // shown_.
    if (shown_valid_ && key == shown_) return;
    shown_valid_ = true;
    shown_ = key;
    for (std::size_t i = 0; i < lamp_groups.size(); ++i) {
        const Signal s = signal(lamp_groups[i]);
        if (i < red_lamps.size()) paint(red_lamps[i], s == Signal::red ? kRedLit : kDark);
        if (i < yellow_lamps.size())
            paint(yellow_lamps[i], s == Signal::yellow ? kYellowLit : kDark);
        if (i < green_lamps.size()) paint(green_lamps[i], s == Signal::green ? kGreenLit : kDark);
    }
}

}  // namespace engine
