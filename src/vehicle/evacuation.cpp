/*
 * Counts a cooldown down every frame and keeps the button object shown only while that cooldown is
 * at or below kAvailableAt. A press plays the click and asks for an ad chance whether or not it is
 * accepted. It moves the car and adds the cooldown only if the cooldown allows it and point_clear
 * finds no traffic at the target.
 */
#include "vehicle/evacuation.h"

#include "platform/audio/audio_source.h"
#include "platform/core/game_object.h"
#include "platform/core/world.h"
#include "platform/physics/collider.h"
#include "platform/traffic/traffic_system.h"
#include "shared/ad_request.h"

namespace game {

void evacuation::describe(engine::ClassBuilder<evacuation>& c) {
    c.field("button_evacuator", &evacuation::button_evacuator)
        .field("reloadtime", &evacuation::reloadtime)
        .field("click", &evacuation::click);
    c.operation("button_evac", &evacuation::button_evac);
}

void evacuation::update() {
    if (reloadtime > 0.0f) reloadtime -= world().time().delta_time;
    if (button_evacuator) button_evacuator->set_active(reloadtime <= kAvailableAt);
}

void evacuation::button_evac() {
    if (auto* source = get_component<engine::AudioSource>()) {
        source->clip = click;
        source->play();
    }
    ad_request::ask_chance();
    if (reloadtime > kAvailableAt || !point_clear()) return;
    // Physics keeps the body's velocity when its transform is set by code.
    transform().set_local_position(kEvacuationPoint);
    transform().set_local_euler(kEvacuationEuler);
    // Added rather than assigned, so what was left carries over: a press at 0.8 leaves 120.8, and
    // the button is back after 119.8 s.
    reloadtime += kCooldown;
}

bool evacuation::point_clear() const {
    const engine::Transform* parent = transform().parent();
    const glm::vec3 point =
        parent ? glm::vec3(parent->local_to_world() * glm::vec4(kEvacuationPoint, 1.0f))
               : kEvacuationPoint;
    // The constants are local to the car's parent, so point and angles are both taken through it
    // before traffic is asked.
    const glm::quat facing = (parent ? parent->rotation() : glm::quat(1.0f, 0.0f, 0.0f, 0.0f)) *
                             engine::quat_from_euler(kEvacuationEuler);
    glm::vec2 half = kCarHalfSize;
    if (const auto* box = get_component<engine::BoxCollider>()) {
        half = 0.5f * glm::vec2(box->size.x, box->size.z);
    }
    return !engine::traffic(world()).car_in_area(point, facing, half, kRoom);
}

}  // namespace game
