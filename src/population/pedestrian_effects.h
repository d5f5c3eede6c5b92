#pragma once

#include <string>

#include "platform/core/class_registry.h"
#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/physics/collision.h"
#include "population/ai_character_control.h"

namespace game {

// The marks a pedestrian leaves: sparks where a vehicle knocks it down (the
// same hit that starts the fall) and a pool of blood under it once it has
// died. Beside AICharacterControl on the pedestrian's object.
class pedestrian_effects : public engine::Component {
public:
    std::string hit_effect = "hit_effect_destroy";  // template, removes itself
    std::string blood_effect = "blood";             // template, removes itself
    engine::Handle<engine::GameObject> body;        // where the blood goes (the hips)

    static void describe(engine::ClassBuilder<pedestrian_effects>& c);

    void start();
    void update();
    void on_collision_enter(const engine::Collision& hit);

private:
    engine::Handle<AICharacterControl> pedestrian_;
    bool watching_ = false;  // there was a pedestrian to watch
    bool bled_ = false;
};

}  // namespace game
