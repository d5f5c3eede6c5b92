#pragma once

#include <glm/vec3.hpp>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/animation/animator.h"
#include "platform/audio/audio_clip.h"
#include "platform/character/character_motor.h"
#include "platform/core/class_registry.h"
#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/routine.h"
#include "platform/nav/nav_agent.h"
#include "platform/physics/collision.h"

namespace game {

// A pedestrian: wanders the navigation mesh through its agent and motor,
// pauses and gestures at cars that come close, talks, drinks, looks at its
// phone, picks things up, falls when a car bumps it and dies as a ragdoll on
// a hard hit.
//
// Choices where the behaviour is open: without a navigation mesh (or with an
// empty one) the random target is the sample's miss position (+infinity),
// which the agent refuses, so the pedestrian stands; a `near_auto` destroyed
// since its check is neither faced nor measured; no "Vehicle" object at a
// check leaves everything as it was; a "Vehicle" collider without a body
// hits at speed 0; an empty `deathSoundClips` dies silently.
class AICharacterControl : public engine::Component {
public:
    engine::Handle<engine::NavAgent> agent;
    engine::Handle<engine::CharacterMotor> character;
    engine::Handle<engine::GameObject> playerRoot;
    std::vector<std::shared_ptr<engine::AudioClip>> deathSoundClips;
    glm::vec3 minBoundsPoint{0.0f};
    glm::vec3 maxBoundsPoint{0.0f};
    float boundsSize = -std::numeric_limits<float>::infinity();
    engine::Handle<engine::Animator> m_Animator;
    bool near_car = false;
    engine::Handle<engine::GameObject> near_auto;
    float action_timer = 0.0f;
    float reaction_pause_timer = 0.0f;
    bool fear = false;
    bool weakness = false;
    bool human_action = false;
    bool talk_mode = false;
    float talk_timer = 0.0f;
    engine::Handle<engine::GameObject> my_right_hand;
    std::string bootle_pref;
    std::string phone_pref;
    engine::Handle<engine::GameObject> this_my_bootle;
    engine::Handle<engine::GameObject> this_my_phone;

    static void describe(engine::ClassBuilder<AICharacterControl>& c);

    void start();
    void update();
    void on_collision_enter(const engine::Collision& hit);

    engine::GameObject* findNearObject(std::string_view tagName);

protected:
    virtual void MuckAbout();

private:
    glm::vec3 GetRandomTargetPoint();
    void DisableRagdoll(bool active);

    engine::Routine Check_near_objects();
    engine::Routine Random_agent_action();
    engine::Routine Random_agent_action_podbor();
    engine::Routine Talk_mode_active();
    engine::Routine agent_padenie_car();
    engine::Routine padenie_weakness();

    void set_param(std::string_view name, bool value);
    void set_agent_stopped(bool stopped);
    // Distance from the pedestrian to `near_auto`; +infinity when it is gone.
    float distance_to_near_auto() const;
    engine::Handle<engine::GameObject> attach_prop(const std::string& prefab,
                                                   const glm::vec3& local_position,
                                                   const glm::vec3& local_euler);
};

}  // namespace game
