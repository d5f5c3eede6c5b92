#pragma once

#include <array>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/animation/humanoid_clips.h"
#include "platform/core/class_registry.h"
#include "platform/core/component.h"
#include "platform/core/handle.h"

namespace engine {

// Values by name in name order, in storage the owner reserves up front, so
// setting a value by a new name allocates nothing while room is left (names
// of up to 15 characters sit inside their strings).
template <class V>
struct NamedValues {
    std::vector<std::pair<std::string, V>> entries;  // sorted by name

    auto begin() const { return entries.begin(); }
    auto end() const { return entries.end(); }

    const V* find(std::string_view name) const {
        const auto at = lower_bound(name);
        return at != entries.end() && at->first == name ? &at->second : nullptr;
    }
    V& operator[](std::string_view name) {
        auto at = lower_bound(name);
        if (at == entries.end() || at->first != name) at = entries.emplace(at, name, V{});
        return at->second;
    }

private:
    auto lower_bound(std::string_view name) const {
        return std::lower_bound(
            entries.begin(), entries.end(), name,
            [](const auto& entry, std::string_view n) { return entry.first < n; });
    }
    auto lower_bound(std::string_view name) {
        return std::lower_bound(
            entries.begin(), entries.end(), name,
            [](const auto& entry, std::string_view n) { return entry.first < n; });
    }
};

// Written as a JSON object, like a map.
template <class V>
struct FieldCodec<NamedValues<V>> {
    static std::string type_name() { return "map of " + FieldCodec<V>::type_name(); }
    static std::string check(const JsonValue& v, const FieldChecks& refs) {
        return check_object_of<V>(v, refs);
    }
    static void assign(NamedValues<V>& values, const JsonValue& v, const FieldLinks& refs) {
        values.entries.clear();
        for (const auto& [key, item] : v.members()) FieldCodec<V>::assign(values[key], item, refs);
    }
    static void read(const NamedValues<V>& values, JsonOut out) {
        out.set_empty_object();
        for (const auto& [key, item] : values.entries) FieldCodec<V>::read(item, out.member(key));
    }
};

// Named bool and float parameters for game code, driving one of two rigs.
// Disabling the component freezes the motion where it is.
//
// rig "spin" (the default): spins its object's first child about the child's
// vertical axis and bobs it up and down about the pose it had when the motion
// first ran. The child is the animated pivot so the object itself (and any
// collider on it) stays where the scene put it; an object without children
// moves itself.
//
// rig "humanoid": poses the bones of the procedural humanoid below its object
// (found by name, see humanoid_clips.h) each frame. The walk cycle follows
// the float "Forward" (m/s); a rising edge of a gesture's bool parameter
// starts its clip (the latest start wins and plays to its end), a looping
// clip plays while its parameter stays true, and the walk plays otherwise.
// `state` names what is playing: "Locomotion" or the clip's parameter.
class Animator : public Component {
public:
    std::string rig = "spin";
    float spin_speed = 90.0f;  // [Units: degrees/s] about the animated object's local up
    float bob_height = 0.0f;   // [Units: m] amplitude above and below the rest height
    float bob_speed = 1.0f;    // [Units: cycles/s]
    float stride = 1.3f;       // humanoid: "Forward" metres per walk cycle [Limit: > 0] [Units: m]
    float walk_speed = 1.4f;   // humanoid: "Forward" of a full walk [Limit: > 0] [Units: m/s]
    // Every bool parameter set so far, for state dumps.
    NamedValues<bool> parameters;
    std::string state = "Locomotion";

    Animator();

    static void describe(ClassBuilder<Animator>& c);

    void set_bool(std::string_view name, bool value);
    // False for a parameter never set.
    bool get_bool(std::string_view name) const;
    void set_float(std::string_view name, float value);
    float get_float(std::string_view name) const;

    void update();

private:
    void update_spin();
    void update_humanoid();
    bool find_bones();

    NamedValues<float> floats_;
    // Humanoid rig.
    struct BoneRest {
        Handle<GameObject> object;
        glm::vec3 position{0.0f};
        glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    };
    std::array<BoneRest, kBoneCount> bones_;
    bool bones_found_ = false;
    std::array<bool, kClipCount> was_on_{};
    int playing_ = -1;  // the one-shot clip playing, or -1
    float clip_time_ = 0.0f;
    float loop_time_ = 0.0f;  // how long the looping clip has been on
    float walk_phase_ = 0.0f;
    float idle_time_ = 0.0f;
    Handle<GameObject> moved_;
    glm::vec3 rest_position_{0.0f};
    glm::quat rest_rotation_{1.0f, 0.0f, 0.0f, 0.0f};
    float spin_angle_ = 0.0f;  // [Units: degrees] kept within [0, 360)
    float bob_phase_ = 0.0f;   // [Units: cycles] kept within [0, 1)
};

}  // namespace engine
