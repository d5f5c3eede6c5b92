/*
 * Swings the car's hinged parts on timers, turning each part's local rotation a little every
 * frame. start_move() and close_all() set a timer and a flag in the hub's fields; update() then
 * does the turning and, when a timer runs out, settles the open flags and shows the open control
 * again. The timer ends a movement, not the angle reached.
 */
#include "control/body_elements.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>

#include "platform/core/game_object.h"
#include "platform/core/transform.h"

namespace game {

// Both structs hold references, so these copies still read and write the hub's own fields, which
// must outlive this object.
BodyElements::BodyElements(const std::array<BodyElement, kCount>& elements, const BodySwing& swing)
    : elements_(elements), swing_(swing) {}

glm::quat BodyElements::turn_towards(const glm::quat& current, const glm::quat& pose,
                                     float max_degrees) {
    // A quaternion and its negative are the same rotation, so the sign is dropped; the cap at 1
    // keeps rounding from taking acos out of its domain.
    const float cosine = std::min(std::abs(glm::dot(current, pose)), 1.0f);
    const float angle = cosine > 0.999999f ? 0.0f : glm::degrees(2.0f * std::acos(cosine));
    // Within about 0.16 degrees the angle counts as zero: the pose is taken exactly and the
    // division below is skipped.
    if (angle == 0.0f) return pose;
    return glm::slerp(current, pose, std::min(1.0f, max_degrees / angle));
}

const BodyElement* BodyElements::element(int number) const {
    if (number < kBaggage || number > kCount) return nullptr;
    return &elements_[static_cast<std::size_t>(number - 1)];
}

void BodyElements::start_move() {
    swing_.move_timer = kMoveTime;
    swing_.moving = true;
    engine::AudioSource* sound =
        swing_.play_open_sound ? swing_.open_sound.get() : swing_.close_sound.get();
    if (sound) sound->play();
}

void BodyElements::close_all(float seconds) {
    swing_.close_all_timer = seconds;
    swing_.closing_all = true;
}

void BodyElements::update(float dt) {
    if (swing_.closing_all) update_close_all(dt);
    if (swing_.moving) update_move(dt);
}

void BodyElements::update_close_all(float dt) {
    show_open_control(false);
    swing_.close_all_timer -= dt;
    // An element whose flag is false stays where it is, even part-open.
    for (const BodyElement& e : elements_) {
        if (e.open) turn(e, kClosedPose, kCloseAllSpeed * dt);
    }
    if (swing_.close_all_timer <= 0.0f) {
        show_open_control(true);
        swing_.closing_all = false;
        for (const BodyElement& e : elements_) e.open = false;
    }
}

void BodyElements::update_move(float dt) {
    show_open_control(false);
    swing_.move_timer -= dt;
    // The selector may change mid-movement: the newly selected element turns
    // for the rest of it, and the one driven last gets its flag inverted.
    if (const BodyElement* selected = element(swing_.selector)) {
        swing_.current = swing_.selector;
        if (selected->open) {
            turn(*selected, kClosedPose, kCloseSpeed * dt);
        } else {
            turn(*selected, selected->open_pose, kOpenSpeed * dt);
        }
    }
    if (swing_.move_timer <= 0.0f) {
        show_open_control(true);
        // Flipped only at the end, because the flag picks the direction in every frame. A lid
        // covers its 70 degrees in 0.7 s at kOpenSpeed and rests at the pose for the remainder.
        if (const BodyElement* driven = element(swing_.current)) driven->open = !driven->open;
        swing_.moving = false;
    }
}

void BodyElements::show_open_control(bool shown) const {
    if (swing_.open_control) swing_.open_control->set_active(shown);
}

void BodyElements::turn(const BodyElement& element, const glm::vec3& pose, float max_degrees) {
    engine::GameObject* object = element.object.get();
    if (!object) return;
    engine::Transform& t = object->transform();
    t.set_local_rotation(
        turn_towards(t.local_rotation(), engine::quat_from_euler(pose), max_degrees));
}

}  // namespace game
