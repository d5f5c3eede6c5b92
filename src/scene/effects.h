#pragma once

#include <string>

#include "platform/core/class_registry.h"
#include "platform/core/component.h"
#include "platform/core/game_object.h"

namespace game {

// An effect that removes its own object a fixed time of game time after it
// appears, through the delayed call of its Destroystart operation.
class self_removing_effect : public engine::Component {
public:
    void start();
    void Destroystart();

protected:
    explicit self_removing_effect(float lifetime) : lifetime_(lifetime) {}

    template <class T>
    static void describe_effect(engine::ClassBuilder<T>& c) {
        c.operation("Destroystart", &T::Destroystart);
    }

private:
    float lifetime_;  // [Units: s of game time]
};

class blood : public self_removing_effect {
public:
    blood() : self_removing_effect(2.0f) {}
    static void describe(engine::ClassBuilder<blood>& c) { describe_effect(c); }
};

class hit_effect_destroy : public self_removing_effect {
public:
    hit_effect_destroy() : self_removing_effect(0.3f) {}
    static void describe(engine::ClassBuilder<hit_effect_destroy>& c) { describe_effect(c); }
};

// Water thrown up where the car drives into the pond; its drops are down in a second.
class splash_effect : public self_removing_effect {
public:
    splash_effect() : self_removing_effect(1.5f) {}
    static void describe(engine::ClassBuilder<splash_effect>& c) { describe_effect(c); }
};

class shot_fire_effect : public self_removing_effect {
public:
    shot_fire_effect() : self_removing_effect(0.1f) {}
    static void describe(engine::ClassBuilder<shot_fire_effect>& c) { describe_effect(c); }
};

// An icon that keeps facing its target.
class ico_lookrotation : public engine::Component {
public:
    engine::Handle<engine::GameObject> target;

    static void describe(engine::ClassBuilder<ico_lookrotation>& c);
    void update();
};

// A marker spinning upright about the vertical axis.
class Miss_check_rotate : public engine::Component {
public:
    float spin_speed = 50.0f;  // [Units: degrees/s]
    float rotate_y = 0.0f;     // [Units: degrees] accumulated, never wrapped

    static void describe(engine::ClassBuilder<Miss_check_rotate>& c);
    void update();
};

// Attaches its object, world pose kept, to the object named Parent_name.
class Parent_to_Object : public engine::Component {
public:
    std::string Parent_name;

    static void describe(engine::ClassBuilder<Parent_to_Object>& c);
    void start();
};

}  // namespace game
