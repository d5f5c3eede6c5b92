/*
 * Steers a pedestrian through one per-frame update and several timed routines that share a few
 * fields. A routine that wants a pause stops the agent and writes action_timer; update counts it
 * down and, when it runs out, frees the agent and clears the flags and the phone that belong to
 * the pause. Between pauses the agent plans the path and the motor is fed its desired velocity. A
 * vehicle's hit starts the fall routines or, above a speed limit that drops during weakness,
 * removes this component and hands the body to its ragdoll.
 */
#include "population/ai_character_control.h"

#include <cmath>
#include <glm/glm.hpp>

#include "platform/audio/audio_source.h"
#include "platform/core/game_object.h"
#include "platform/core/world.h"
#include "platform/nav/nav_mesh.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "shared/run_events.h"

namespace game {
namespace {

constexpr std::string_view kVehicleTag = "Vehicle";
constexpr std::string_view kGestures[] = {"hello_anim01", "talk_no_anim", "angry1_anim",
                                          "angry2_anim"};
constexpr std::string_view kTalkGestures[] = {"talk_anim01", "talk_anim02", "talk_anim03",
                                              "talk_anim04", "talk_anim05", "talk_anim06",
                                              "talk_anim07", "talk_anim08"};
constexpr float kInfinity = std::numeric_limits<float>::infinity();

}  // namespace

void AICharacterControl::describe(engine::ClassBuilder<AICharacterControl>& c) {
    c.field("agent", &AICharacterControl::agent)
        .field("character", &AICharacterControl::character)
        .field("playerRoot", &AICharacterControl::playerRoot)
        .field("deathSoundClips", &AICharacterControl::deathSoundClips)
        .field("minBoundsPoint", &AICharacterControl::minBoundsPoint)
        .field("maxBoundsPoint", &AICharacterControl::maxBoundsPoint)
        .field("boundsSize", &AICharacterControl::boundsSize)
        .field("m_Animator", &AICharacterControl::m_Animator)
        .field("near_car", &AICharacterControl::near_car)
        .field("near_auto", &AICharacterControl::near_auto)
        .field("action_timer", &AICharacterControl::action_timer)
        .field("reaction_pause_timer", &AICharacterControl::reaction_pause_timer)
        .field("fear", &AICharacterControl::fear)
        .field("weakness", &AICharacterControl::weakness)
        .field("human_action", &AICharacterControl::human_action)
        .field("talk_mode", &AICharacterControl::talk_mode)
        .field("talk_timer", &AICharacterControl::talk_timer)
        .field("my_right_hand", &AICharacterControl::my_right_hand)
        .template_field("bootle_pref", &AICharacterControl::bootle_pref)
        .template_field("phone_pref", &AICharacterControl::phone_pref)
        .field("this_my_bootle", &AICharacterControl::this_my_bootle)
        .field("this_my_phone", &AICharacterControl::this_my_phone);
}

// Without an animator this does nothing, so the routines keep their timing whether or not there is
// anything to animate.
void AICharacterControl::set_param(std::string_view name, bool value) {
    if (engine::Animator* animator = m_Animator.get()) animator->set_bool(name, value);
}

void AICharacterControl::set_agent_stopped(bool stopped) {
    if (engine::NavAgent* a = agent.get()) a->set_is_stopped(stopped);
}

void AICharacterControl::start() {
    // The agent may sit on a child object; the first one found is used. With none the handle stays
    // empty, and update stops before the walking part.
    const auto agents = game_object().get_components_in_children<engine::NavAgent>();
    agent = agents.empty() ? nullptr : agents.front()->handle_as<engine::NavAgent>();
    if (auto* motor = get_component<engine::CharacterMotor>()) {
        character = motor->handle_as<engine::CharacterMotor>();
    }
    if (auto* animator = get_component<engine::Animator>()) {
        m_Animator = animator->handle_as<engine::Animator>();
    }
    if (engine::NavAgent* a = agent.get()) {
        // The agent moves the object but leaves its facing alone, so it does not work against
        // look_at in update.
        a->update_rotation = false;
        a->update_position = true;
    }
    near_car = false;
    start_routine(Check_near_objects());
    start_routine(Random_agent_action());
    start_routine(Random_agent_action_podbor());
    action_timer = 0.0f;
    weakness = false;
    if (talk_mode) {
        set_agent_stopped(true);
        start_routine(Talk_mode_active());
    }
    human_action = false;
}

void AICharacterControl::update() {
    const float dt = world().time().delta_time;
    // The current stop.
    if (action_timer > 0.0f) {
        action_timer -= dt;
        if (near_car && near_auto) transform().look_at(near_auto->transform().position());
        // A stop ends at 0.1 rather than 0: a timer of 5.0 holds the pedestrian for about 4.9 s.
        if (action_timer <= 0.1f) {
            set_agent_stopped(false);
            set_param("phone_look", false);
            // The phone routine ends its turn with the prop still in the hand. Removing it here
            // ties it to the stop, even when another routine has changed the timer since.
            if (this_my_phone) {
                world().destroy(*this_my_phone);
                this_my_phone = nullptr;
            }
            near_car = false;
            // Lets Random_agent_action and the calm branch of the car check act again; both skip
            // their turn while this is set.
            human_action = false;
            action_timer = 0.0f;
        }
    }
    // Talk time.
    if (talk_timer > 0.0f) {
        talk_timer -= dt;
        // The end of a talk pulses talk_stop: true from 0.2 s left, false from 0.1 s, so at 60
        // frames a second the animator sees it for about six frames. A talk_timer of 0 never
        // enters this block, so it does not end talk_mode.
        if (talk_timer <= 0.2f) {
            set_agent_stopped(false);
            set_param("talk_stop", true);
        }
        if (talk_timer <= 0.1f) {
            set_param("talk_stop", false);
            talk_mode = false;
            talk_timer = 0.0f;
        }
    }
    if (reaction_pause_timer > 0.0f) reaction_pause_timer -= dt;

    // Walking.
    engine::NavAgent* a = agent.get();
    // The timers above run down even without a usable agent; only walking needs one.
    if (!a || !a->active_and_enabled()) return;
    // MuckAbout must not run while a path is being worked out: the desired velocity may still be
    // near zero, and a new target each frame would keep restarting the search.
    if (a->path_pending()) return;
    MuckAbout();
    engine::CharacterMotor* motor = character.get();
    if (!motor) return;
    if (a->remaining_distance() > a->stopping_distance) {
        // The motor gets half of what the agent asks for: a desired speed of 5 becomes 2.5.
        motor->move(a->desired_velocity() * 0.5f, false, false);
    } else {
        motor->move(glm::vec3(0.0f), false, false);
    }
}

// A desired speed below 0.1 counts as having nowhere to go, so a new target is drawn.
void AICharacterControl::MuckAbout() {
    engine::NavAgent* a = agent.get();
    if (a && glm::length(a->desired_velocity()) < 0.1f) a->set_destination(GetRandomTargetPoint());
}

// Draws a point in the mesh's bounding box and moves it onto the mesh. A negative boundsSize means
// the box has not been read yet; afterwards it is 0 or more, or infinite, so the mesh is read
// once.
glm::vec3 AICharacterControl::GetRandomTargetPoint() {
    engine::NavMesh& nav = engine::navigation(world());
    if (boundsSize < 0.0f) {
        // The mesh's vertex box, found once for every pedestrian.
        const engine::NavTriangulation& mesh = nav.triangulation();
        minBoundsPoint = mesh.lower;
        maxBoundsPoint = mesh.upper;
        boundsSize = glm::distance(minBoundsPoint, maxBoundsPoint);
        // No vertices: the corners stay infinite and so does the diagonal.
        if (std::isnan(boundsSize)) boundsSize = kInfinity;
    }
    // Without a mesh there is nowhere to draw from: the sample's miss.
    if (!std::isfinite(boundsSize)) return engine::NavMeshHit{}.position;
    engine::Random& random = world().random();
    const float x = random.range(minBoundsPoint.x, maxBoundsPoint.x);
    const float y = random.range(minBoundsPoint.y, maxBoundsPoint.y);
    const float z = random.range(minBoundsPoint.z, maxBoundsPoint.z);
    // The search radius is a hundredth of the box's diagonal: a flat box of 300 by 400 has a
    // diagonal of 500 and gives 5.
    return nav.sample_position({x, y, z}, boundsSize / 100.0f, 1).position;
}

// Returns the nearest object with the tag and, as a side effect, leaves its handle in near_auto,
// which the distance test and look_at work from. On a tie the earlier object stays, since only a
// smaller distance replaces it.
engine::GameObject* AICharacterControl::findNearObject(std::string_view tagName) {
    const glm::vec3 here = transform().position();
    float best = kInfinity;
    engine::GameObject* result = nullptr;
    // One scan list for every pedestrian: it grows to the most tagged objects
    // seen once, not again for each new pedestrian.
    static thread_local std::vector<engine::GameObject*> tagged;
    world().find_with_tag(tagName, tagged);
    for (engine::GameObject* object : tagged) {
        const float d = glm::distance(here, object->transform().position());
        if (best > d) {
            near_auto = object->handle();
            result = object;
            best = d;
        }
    }
    return result;
}

float AICharacterControl::distance_to_near_auto() const {
    // Infinity fails the "closer than" tests of the car check, so a missing car needs no case of
    // its own there.
    if (!near_auto) return kInfinity;
    const engine::Transform& body = character ? character->transform() : transform();
    return glm::distance(body.position(), near_auto->transform().position());
}

// Despite the name, true switches the ragdoll on: its bodies stop being kinematic and its
// colliders are enabled. False does the reverse.
void AICharacterControl::DisableRagdoll(bool active) {
    if (!playerRoot) return;
    const auto bodies = playerRoot->get_components_in_children<engine::Rigidbody>();
    const auto colliders = playerRoot->get_components_in_children<engine::Collider>();
    for (engine::Rigidbody* body : bodies) body->set_kinematic(!active);
    for (engine::Collider* collider : colliders) collider->set_enabled(active);
}

// Without a hand, a template name or a created object the result is an empty handle. Callers store
// it and test it before destroying, so the action still plays, just with nothing in the hand.
engine::Handle<engine::GameObject> AICharacterControl::attach_prop(const std::string& prefab,
                                                                   const glm::vec3& local_position,
                                                                   const glm::vec3& local_euler) {
    engine::GameObject* hand = my_right_hand.get();
    if (!hand || prefab.empty()) return nullptr;
    engine::Transform& h = hand->transform();
    engine::GameObject* prop = world().instantiate(prefab, h.position(), h.rotation());
    if (!prop) return nullptr;
    // The parent comes first, because the local position and angles below are meant relative to
    // the hand.
    prop->transform().set_parent(&h);
    prop->transform().set_local_position(local_position);
    prop->transform().set_local_euler(local_euler);
    return prop->handle();
}

engine::Routine AICharacterControl::Check_near_objects() {
    for (;;) {
        // Fear is read before the wait and kept for the whole turn, so a fall during a calm 2.5 s
        // wait changes the branch only from the next turn on.
        const bool fear_check = fear;
        co_await engine::wait_seconds(fear_check ? 1.0f : 2.5f);
        if (fear_check) {
            findNearObject(kVehicleTag);
            if (distance_to_near_auto() < 2.0f) {
                set_agent_stopped(true);
                // Update ends the stop at 0.1, so this holds for about 0.2 s: a frightened
                // pedestrian halts briefly, then goes on until the next look a second later.
                action_timer = 0.3f;
            }
            continue;
        }
        if (talk_mode || human_action) continue;
        findNearObject(kVehicleTag);
        if (!(distance_to_near_auto() < 4.0f)) continue;
        set_agent_stopped(true);
        near_car = true;
        engine::Random& random = world().random();
        const int a = random.range(0, 100);
        // The integer range leaves out its upper bound, so a is 0 to 99 and 81 to 99 pass, 19 in
        // 100. Fear is tested again because a fall may have come during the wait.
        if (reaction_pause_timer <= 0.0f && a > 80 && !fear) {
            // g is 1 to 4, one value for each entry of kGestures; the bound must follow the
            // table's size.
            const int g = random.range(1, 5);
            const std::string_view gesture = kGestures[g - 1];
            // The parameter is raised for 0.1 s and dropped again, so it acts as a trigger. The
            // name points into a static table and stays valid across the wait.
            set_param(gesture, true);
            co_await engine::wait_seconds(0.1f);
            set_param(gesture, false);
            action_timer = world().random().range(3.5f, 5.0f);
            reaction_pause_timer = 10.0f;
        } else {
            action_timer = random.range(0.2f, 0.5f);
        }
    }
}

// Every 6.5 s there is a chance of 15 in 100 (a from 0 to 14) to drink or take out the phone.
// human_action then bars another start until update ends the stop.
engine::Routine AICharacterControl::Random_agent_action() {
    for (;;) {
        co_await engine::wait_seconds(6.5f);
        engine::Random& random = world().random();
        const int a = random.range(0, 100);
        if (!(a < 15 && !fear && !talk_mode && !human_action)) continue;
        human_action = true;
        const int b = random.range(1, 3);
        if (b == 2) {
            set_agent_stopped(true);
            action_timer = 5.0f;
            set_param("drink", true);
            co_await engine::wait_seconds(0.1f);
            set_param("drink", false);
            if (this_my_bootle) world().destroy(*this_my_bootle);
            this_my_bootle =
                attach_prop(bootle_pref, {0.2f, 0.164f, -0.033f}, {11.46f, -68.127f, -1.529f});
            // The bottle goes 0.1 + 4.5 = 4.6 s after the drink began, shortly before the 5.0 s
            // stop ends at about 4.9.
            co_await engine::wait_seconds(4.5f);
            if (this_my_bootle) world().destroy(*this_my_bootle);
            this_my_bootle = nullptr;
        } else {
            set_agent_stopped(true);
            // A whole number of seconds from 4 to 19. The routine does not wait for it: update
            // lowers the phone when the timer runs out.
            const int c = random.range(4, 20);
            action_timer = static_cast<float>(c);
            set_param("phone_look", true);
            if (this_my_phone) world().destroy(*this_my_phone);
            this_my_phone =
                attach_prop(phone_pref, {-0.013f, 0.178f, 0.052f}, {4.54f, -10.03f, 19.125f});
        }
    }
}

// Every 11 s there is a chance of 5 in 100 to play "podbor". human_action is not set here, so the
// car check can still react meanwhile.
engine::Routine AICharacterControl::Random_agent_action_podbor() {
    for (;;) {
        co_await engine::wait_seconds(11.0f);
        engine::Random& random = world().random();
        const int a = random.range(0, 100);
        if (!(a < 5 && !fear && !talk_mode)) continue;
        set_agent_stopped(true);
        action_timer = random.range(1.7f, 4.0f);
        set_param("podbor", true);
        co_await engine::wait_seconds(0.2f);
        set_param("podbor", false);
    }
}

engine::Routine AICharacterControl::Talk_mode_active() {
    co_await engine::wait_seconds(0.1f);
    // t is 1 to 8, matching the eight entries of kTalkGestures.
    const int t = world().random().range(1, 9);
    const std::string_view gesture = kTalkGestures[t - 1];
    set_param(gesture, true);
    co_await engine::wait_seconds(0.3f);
    set_param(gesture, false);
}

engine::Routine AICharacterControl::agent_padenie_car() {
    set_agent_stopped(true);
    if (engine::NavAgent* a = agent.get()) a->set_speed(5.0f);
    // Nothing in this class clears fear, so after a first fall the car check takes its short
    // branch and the random actions no longer start.
    fear = true;
    action_timer = 3.0f;
    start_routine(padenie_weakness());
    set_param("phone_look", false);
    set_param("padenie", true);
    co_await engine::wait_seconds(0.2f);
    set_param("padenie", false);
}

// Opens a window from about 0.4 to 2.7 s after the fall, inside the 3.0 s stop. Hits in the first
// 0.4 s are still judged by the normal limit.
engine::Routine AICharacterControl::padenie_weakness() {
    co_await engine::wait_seconds(0.4f);
    weakness = true;
    co_await engine::wait_seconds(2.3f);
    weakness = false;
}

void AICharacterControl::on_collision_enter(const engine::Collision& hit) {
    const bool vehicle = hit.game_object && hit.game_object->tag() == kVehicleTag;
    const float v = vehicle && hit.rigidbody ? glm::length(hit.rigidbody->velocity()) : 0.0f;
    if (vehicle && v > 2.0f) {
        start_routine(agent_padenie_car());
        run_events::knocked_down(game_object(), hit.rigidbody->game_object());
    }
    // Normally a car at 6 only knocks the pedestrian down, while one at 12 does that and kills.
    // During weakness the same 6 kills, and so does 1.8, which is too slow to start a fall.
    const float threshold = weakness ? 1.5f : 10.0f;
    if (!(vehicle && v > threshold)) return;

    // Death.
    world().destroy(*this);
    // The animator, agent and motor are shut off along with the object's own body and collider, so
    // that nothing but physics moves the ragdoll switched on below.
    if (auto* body = get_component<engine::Rigidbody>()) body->set_kinematic(true);
    if (auto* collider = get_component<engine::Collider>()) collider->is_trigger = true;
    if (auto* animator = get_component<engine::Animator>()) animator->set_enabled(false);
    if (engine::NavAgent* a = agent.get()) world().destroy(*a);
    if (engine::CharacterMotor* motor = character.get()) motor->set_enabled(false);
    DisableRagdoll(true);
    if (!deathSoundClips.empty()) {
        const int pick = world().random().range(0, static_cast<int>(deathSoundClips.size()));
        if (auto* source = get_component<engine::AudioSource>()) {
            source->clip = deathSoundClips[static_cast<std::size_t>(pick)];
            source->play();
        }
    }
    // The object stays for 10 s, which leaves time for the ragdoll to fall and the sound to play.
    world().destroy(game_object(), 10.0f);
}

}  // namespace game
