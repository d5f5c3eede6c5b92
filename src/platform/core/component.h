#pragma once

#include <string_view>
#include <vector>

#include "platform/core/handle.h"
#include "platform/core/routine.h"

namespace engine {

class GameObject;
class Transform;
class World;
class Collider;    // physics
struct Collision;  // physics
struct ClassInfo;

// Entry points of one component class, filled from the callbacks the class
// declares. A class without a callback is never visited for it.
struct CallbackTable {
    void (*awake)(Component&) = nullptr;
    void (*start)(Component&) = nullptr;
    void (*fixed_update)(Component&) = nullptr;
    void (*update)(Component&) = nullptr;
    void (*late_update)(Component&) = nullptr;
    void (*on_gui)(Component&) = nullptr;
    void (*on_trigger_enter)(Component&, Collider&) = nullptr;
    void (*on_trigger_exit)(Component&, Collider&) = nullptr;
    void (*on_collision_enter)(Component&, const Collision&) = nullptr;
    void (*on_destroy)(Component&) = nullptr;
    // Place of the class in each per-frame pass: lower runs first; equal
    // orders run in the order the components started.
    int update_order = 0;
};

// Behaviour attached to a scene object. Derived classes declare any of these
// public member functions and the world calls them at their point of the frame:
//   awake()               at creation (deferred while the object is inactive)
//   start()               before the first frame it takes part in
//   fixed_update()        every physics step, before the step
//   update()              every frame
//   late_update()         after the frame's updates and routines
//   on_gui()              when the immediate-mode GUI draws
//   on_trigger_enter(Collider&), on_trigger_exit(Collider&),
//   on_collision_enter(const Collision&)   after a physics step
//   on_destroy()          just before the component goes
// A class whose callbacks must follow another's within a pass declares
// `static constexpr int kUpdateOrder` (default 0; lower runs first), so the
// order never depends on where objects sit in a scene file.
class Component {
public:
    Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;
    virtual ~Component() = default;

    GameObject& game_object() const { return *owner_; }
    Transform& transform() const;
    World& world() const;
    // The class description, or null for classes never registered.
    const ClassInfo* class_info() const { return class_; }

    bool enabled() const { return enabled_; }
    void set_enabled(bool enabled);
    // Enabled, not destroyed, and its object active in the hierarchy.
    bool active_and_enabled() const { return callable_; }

    template <class T>
    T* get_component() const;

    // Runs the routine to its first wait now; it lives until it ends, is
    // stopped, or this component is destroyed.
    RoutineId start_routine(Routine routine);
    void stop_routine(RoutineId id);
    void stop_all_routines();
    // Calls one of this component's registered operations after `delay`
    // seconds of game time.
    void invoke(std::string_view operation, float delay);

    // A handle that empties when this component is destroyed.
    template <class T>
    Handle<T> handle_as() {
        return Handle<T>(static_cast<T*>(this), token_);
    }

private:
    friend class World;
    friend class GameObject;
    friend class RoutineScheduler;

    GameObject* owner_ = nullptr;
    const ClassInfo* class_ = nullptr;
    const CallbackTable* callbacks_ = nullptr;
    LifeToken token_ = make_life_token();
    std::vector<RoutineId> routines_;
    bool enabled_ = true;
    bool callable_ = false;
    bool awoken_ = false;
    bool started_ = false;
    bool start_queued_ = false;
    bool destroyed_ = false;
};

template <class T>
constexpr CallbackTable make_callback_table() {
    CallbackTable t;
    if constexpr (requires(T & c) { c.awake(); })
        t.awake = [](Component& c) { static_cast<T&>(c).awake(); };
    if constexpr (requires(T & c) { c.start(); })
        t.start = [](Component& c) { static_cast<T&>(c).start(); };
    if constexpr (requires(T & c) { c.fixed_update(); })
        t.fixed_update = [](Component& c) { static_cast<T&>(c).fixed_update(); };
    if constexpr (requires(T & c) { c.update(); })
        t.update = [](Component& c) { static_cast<T&>(c).update(); };
    if constexpr (requires(T & c) { c.late_update(); })
        t.late_update = [](Component& c) { static_cast<T&>(c).late_update(); };
    if constexpr (requires(T & c) { c.on_gui(); })
        t.on_gui = [](Component& c) { static_cast<T&>(c).on_gui(); };
    if constexpr (requires(T & c, Collider & other) { c.on_trigger_enter(other); })
        t.on_trigger_enter = [](Component& c, Collider& o) {
            static_cast<T&>(c).on_trigger_enter(o);
        };
    if constexpr (requires(T & c, Collider & other) { c.on_trigger_exit(other); })
        t.on_trigger_exit = [](Component& c, Collider& o) {
            static_cast<T&>(c).on_trigger_exit(o);
        };
    if constexpr (requires(T & c, const Collision& hit) { c.on_collision_enter(hit); })
        t.on_collision_enter = [](Component& c, const Collision& h) {
            static_cast<T&>(c).on_collision_enter(h);
        };
    if constexpr (requires(T & c) { c.on_destroy(); })
        t.on_destroy = [](Component& c) { static_cast<T&>(c).on_destroy(); };
    if constexpr (requires { T::kUpdateOrder; }) t.update_order = T::kUpdateOrder;
    return t;
}

template <class T>
inline constexpr CallbackTable callback_table_of = make_callback_table<T>();

}  // namespace engine
