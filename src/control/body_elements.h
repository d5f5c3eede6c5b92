#pragma once

#include <array>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "platform/audio/audio_source.h"
#include "platform/core/handle.h"

namespace engine {
class GameObject;
}

namespace game {

// One hinged body element of the player's car. The values live in the hub's
// fields, which the scene sets and the state dump reads by name.
struct BodyElement {
    const engine::Handle<engine::GameObject>& object;   // turned about its hinge
    const engine::Handle<engine::GameObject>& trigger;  // standing in it selects the element
    bool& open;                                         // counts as open
    glm::vec3 open_pose;                                // [Units: degrees] Euler angles
};

// The hub's fields that drive the swings.
struct BodySwing {
    const engine::Handle<engine::GameObject>& open_control;  // hidden while anything moves
    const engine::Handle<engine::AudioSource>& open_sound;
    const engine::Handle<engine::AudioSource>& close_sound;
    const bool& play_open_sound;  // otherwise the closing sound plays
    const int& selector;          // the element the next movement frame drives
    bool& moving;                 // a single-element movement runs
    float& move_timer;            // [Units: s] left of it
    int& current;                 // the element it drives; kept between movements
    bool& closing_all;            // every open element swings shut
    float& close_all_timer;       // [Units: s] left of it
};

// The car's doors, bonnet and baggage: one element at a time swings open or
// shut for a fixed time, and a request swings every open one shut. Rotations
// are turned frame by frame; no physics is involved.
class BodyElements {
public:
    // Selector numbers of the elements, in table order; 0 selects none.
    enum Number { kNone = 0, kBaggage = 1, kBonnet = 2, kFRDoor = 3, kBRDoor = 4, kBLDoor = 5 };
    static constexpr int kCount = 5;
    static constexpr float kMoveTime = 2.0f;        // [Units: s] one element's movement
    static constexpr float kOpenSpeed = 100.0f;     // [Units: degrees/s]
    static constexpr float kCloseSpeed = 250.0f;    // [Units: degrees/s]
    static constexpr float kCloseAllSpeed = 80.0f;  // [Units: degrees/s]
    static constexpr glm::vec3 kClosedPose{-90.0f, 0.0f, 0.0f};  // [Units: degrees]
    // Open poses by selector number 1..5: the lids lift, the right doors swing
    // out one way and the left door the other.
    static constexpr std::array<glm::vec3, kCount> kOpenPoses{{
        {-160.0f, 0.0f, 0.0f},
        {-160.0f, 0.0f, 0.0f},
        {-90.0f, -65.0f, 0.0f},
        {-90.0f, -65.0f, 0.0f},
        {-90.0f, 65.0f, 0.0f},
    }};

    BodyElements(const std::array<BodyElement, kCount>& elements, const BodySwing& swing);

    // Turns `current` towards `pose` by at most `max_degrees`, never past it.
    static glm::quat turn_towards(const glm::quat& current, const glm::quat& pose,
                                  float max_degrees);

    // The element numbered 1..5; null for any other number.
    const BodyElement* element(int number) const;
    const std::array<BodyElement, kCount>& all() const { return elements_; }

    // Starts a movement of the selected element, with its sound.
    void start_move();
    // Every open element swings shut over `seconds`.
    void close_all(float seconds);
    // Closing all acts first, then the single movement; both may run in one frame.
    void update(float dt);

private:
    void update_close_all(float dt);
    void update_move(float dt);
    void show_open_control(bool shown) const;
    static void turn(const BodyElement& element, const glm::vec3& pose, float max_degrees);

    std::array<BodyElement, kCount> elements_;
    BodySwing swing_;
};

}  // namespace game
