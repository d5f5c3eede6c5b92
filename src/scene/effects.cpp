/*
 * Small behaviours that act on their own object: removal after a delay, turning towards a target,
 * a steady spin and a single attachment to a named parent.
 */
#include "scene/effects.h"

#include "platform/core/log.h"
#include "platform/core/world.h"

namespace game {

// The delayed call goes by name, so this string must match the one registered in
// `describe_effect`.
void self_removing_effect::start() { invoke("Destroystart", lifetime_); }

void self_removing_effect::Destroystart() { world().destroy(game_object()); }

void ico_lookrotation::describe(engine::ClassBuilder<ico_lookrotation>& c) {
    c.field("target", &ico_lookrotation::target);
}

void ico_lookrotation::update() {
    // With the target unset or destroyed, the object keeps its last rotation.
    if (target) transform().look_at(target->transform().position());
}

void Miss_check_rotate::describe(engine::ClassBuilder<Miss_check_rotate>& c) {
    c.field("spin_speed", &Miss_check_rotate::spin_speed)
        .field("rotate_y", &Miss_check_rotate::rotate_y);
}

void Miss_check_rotate::update() {
    // Scaling by the frame time keeps the speed independent of the frame rate: 50 degrees/s over
    // 0.02 s adds 1 degree.
    rotate_y += spin_speed * world().time().delta_time;
    transform().set_euler({0.0f, rotate_y, 0.0f});
}

void Parent_to_Object::describe(engine::ClassBuilder<Parent_to_Object>& c) {
    c.field("Parent_name", &Parent_to_Object::Parent_name);
}

void Parent_to_Object::start() {
    engine::GameObject* parent = world().find(Parent_name);
    if (!parent) {
        engine::log::write("Parent_to_Object: no object named \"" + Parent_name + "\" for " +
                           game_object().path());
        return;
    }
    // Either case would close a loop in the hierarchy, so the object stays where it is.
    if (parent == &game_object() || parent->transform().is_descendant_of(transform())) {
        engine::log::write("Parent_to_Object: " + game_object().path() +
                           " cannot be parented to itself or to its own child");
        return;
    }
    transform().set_parent(&parent->transform(), true);
}

}  // namespace game
