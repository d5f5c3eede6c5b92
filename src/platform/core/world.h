#pragma once

#include <array>
#include <atomic>
#include <cassert>
#include <functional>
#include <glm/gtc/quaternion.hpp>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "platform/core/assets.h"
#include "platform/core/class_registry.h"
#include "platform/core/frame_phases.h"
#include "platform/core/frame_profile.h"
#include "platform/core/game_object.h"
#include "platform/core/random.h"
#include "platform/core/routine.h"
#include "platform/core/time.h"

namespace engine {

class PrefStore;
class Input;

// Where scenes and templates come from; the scene file loader implements it.
class SceneContent {
public:
    virtual ~SceneContent() = default;
    virtual int scene_count() const = 0;
    // Reads and checks scene `index`; only a sound scene replaces the world's
    // objects. Returns false (and logs why) otherwise.
    virtual bool load_scene(World& world, int index) = 0;
    // Builds a template's objects; null (logged) when it cannot.
    virtual GameObject* instantiate(World& world, std::string_view template_name,
                                    const glm::vec3& position, const glm::quat& rotation) = 0;
};

struct ScreenSize {
    int width = 1280;  // [Units: px]
    int height = 720;  // [Units: px]
};

// One running game: the current scene's objects, the frame loop and the
// services components reach through it.
//
// The frame, in order (run_frame); services join the phases in capitals:
//   0. BETWEEN_FRAMES (touches on a shown ad, then HTTP and ad deliveries),
//      INPUT (the UI takes the frame's touches)
//   1. start() for components created since the last frame
//   2. fixed steps of Time::kFixedDeltaTime, each: BEFORE_FIXED_UPDATE (the
//      traffic's drivers), fixed_update(), BEFORE_PHYSICS, PHYSICS_STEP (the
//      step and its contacts), AFTER_PHYSICS
//   3. update()
//   4. routines and delayed calls whose wait is over, in launch order
//   5. BEFORE_LATE_UPDATE (the crowd), late_update()
//   6. BEFORE_RENDER, RENDER, then on_gui()
//   7. destruction of what was destroyed during the frame; then a requested
//      scene change
//   8. AFTER_PRESENT, once a window has shown the frame (after_present(); the
//      audio mixer)
// Within each pass, components run by their class's update order, then in
// the order they started (see Component).
// With a profile set, every numbered part and every service is timed.
class World {
public:
    World(const ClassRegistry& registry, std::uint64_t seed = 1);
    World(const World&) = delete;
    World& operator=(const World&) = delete;
    ~World();

    void run_frame(float delta_seconds);
    // The frame's last phase, for runners with a window to call once it has
    // shown the frame; timed into the frame just run.
    void after_present();

    // Objects
    GameObject& create_object(std::string name, Transform* parent = nullptr);
    // The first active object with that name.
    GameObject* find(std::string_view name) const;
    std::vector<GameObject*> find_with_tag(std::string_view tag) const;
    // The same into `found`, whose storage is reused (for per-frame callers).
    void find_with_tag(std::string_view tag, std::vector<GameObject*>& found) const;
    // Every live object, roots in creation order, each followed by its subtree.
    std::vector<GameObject*> objects_in_hierarchy_order() const;
    std::size_t object_count() const { return objects_.size(); }
    // Objects made since the world began (scene loads, templates placed).
    std::uint64_t objects_created() const { return objects_created_; }
    // Goes at the end of the frame with its children, or `delay` game seconds later.
    void destroy(GameObject& object, float delay = 0.0f);
    void destroy(Component& component);
    // Null (logged) when the content cannot build it, or while
    // kMaxTemplateInstances made from templates are still alive.
    GameObject* instantiate(std::string_view template_name, const glm::vec3& position,
                            const glm::quat& rotation);
    // Far above what play keeps alive (traffic, pedestrians, effects): a
    // runaway chain of templates stops here instead of at the end of memory.
    static constexpr std::size_t kMaxTemplateInstances = 20000;

    // Contact reports from physics, after a step: each enabled component of
    // `target` that declares the callback gets it.
    void send_trigger_enter(GameObject& target, Collider& other);
    void send_trigger_exit(GameObject& target, Collider& other);
    void send_collision_enter(GameObject& target, const Collision& collision);

    // While a scope is open, awake() calls wait until it closes, so a scene's
    // fields and references are all set before any component wakes.
    class ConstructionScope {
    public:
        explicit ConstructionScope(World& world);
        ~ConstructionScope();
        ConstructionScope(const ConstructionScope&) = delete;
        ConstructionScope& operator=(const ConstructionScope&) = delete;

    private:
        World& world_;
    };

    // Scenes
    int scene_index() const { return scene_index_; }
    void set_scene_index(int index) { scene_index_ = index; }
    // Replaces the scene at the end of this frame.
    void load_scene(int index);
    // Loads in the background; the returned operation completes once the new
    // scene has replaced the current one.
    std::shared_ptr<AsyncOperation> load_scene_async(int index);
    void reload_scene() { load_scene(scene_index_); }
    // Destroys every object now, with on_destroy() callbacks; for scene loaders.
    void unload_all();

    // Services
    const ClassRegistry& registry() const { return registry_; }
    AssetLibrary& assets() { return assets_; }
    Time& time() { return time_; }
    const Time& time() const { return time_; }
    Random& random() { return random_; }
    RoutineScheduler& routines() { return routines_; }
    // Every running world has prefs and input; the session sets them first.
    PrefStore& prefs() const {
        assert(prefs_);
        return *prefs_;
    }
    void set_prefs(PrefStore* prefs) { prefs_ = prefs; }
    Input& input() const {
        assert(input_);
        return *input_;
    }
    void set_input(Input* input) { input_ = input; }
    ScreenSize& screen() { return screen_; }
    void set_content(SceneContent* content) { content_ = content; }
    FramePhases& phases() { return phases_; }
    // Times every frame into `profile` until set to null; the caller keeps it.
    void set_profile(FrameProfile* profile);
    FrameProfile* profile() const { return profile_; }

    // Per-world state of an engine service from another folder (the physics
    // world, the GUI): made from this world on first use, gone with it.
    template <class T>
    requires std::is_constructible_v<T, World&> T& service() {
        const std::size_t id = service_id<T>();
        if (id < service_table_.size() && service_table_[id]) {
            return *static_cast<T*>(service_table_[id]);
        }
        std::shared_ptr<void>& slot = services_[std::type_index(typeid(T))];
        if (!slot) slot = std::make_shared<T>(*this);
        if (service_table_.size() <= id) service_table_.resize(id + 1, nullptr);
        service_table_[id] = slot.get();
        return *static_cast<T*>(slot.get());
    }
    // The service if something has made it; null otherwise (and none is made).
    template <class T>
    T* find_service() const {
        const std::size_t id = service_id<T>();
        return id < service_table_.size() ? static_cast<T*>(service_table_[id]) : nullptr;
    }

private:
    friend class GameObject;
    friend class Component;

    struct Entry {
        Component* component;
        void (*call)(Component&);
    };
    struct PendingLoad {
        int index;
        std::shared_ptr<AsyncOperation> done;
    };

    void on_component_attached(Component& component);
    void refresh_callable(Component& component);
    void queue_start(Component& component);
    void run_starts();
    void run_pass(const std::vector<Entry>& pass);
    static void join_pass(std::vector<Entry>& pass, Entry entry);
    template <class Call>
    void send_to_components(GameObject& target, Call call);
    void run_timed_pass(const std::vector<Entry>& pass, int part);
    void run_phase(FramePhase phase, float dt, int part);
    // Marks a component destroyed: no more callbacks or routine resumes.
    void hold(Component& component);
    void flush_destroyed();
    void apply_scene_change();
    // Keeps `tagged_` in step with an object's tag.
    void retag(GameObject& object, std::string tag);
    void drop_from_tag_index(const GameObject& object);
    static std::vector<GameObject*>::iterator tag_slot(std::vector<GameObject*>& list,
                                                       const GameObject& object);

    const ClassRegistry& registry_;
    AssetLibrary assets_;
    Time time_;
    Random random_;
    RoutineScheduler routines_{time_};
    double fixed_accumulator_ = 0.0;
    std::vector<std::unique_ptr<GameObject>> objects_;
    std::uint64_t objects_created_ = 0;
    // Objects by tag (all but the default one), each list in creation order
    // like `objects_`, so tag queries skip the whole-world scan.
    std::map<std::string, std::vector<GameObject*>, std::less<>> tagged_;
    std::vector<Entry> fixed_update_pass_, update_pass_, late_update_pass_, gui_pass_;
    std::vector<Component*> start_queue_;
    std::vector<Component*> receivers_;  // of contact reports being sent
    std::vector<Component*> starting_;   // the start queue being run
    std::vector<Component*> leaving_;    // being destroyed
    std::vector<Component*> awake_queue_;
    int construction_depth_ = 0;
    bool destroy_pending_ = false;
    std::vector<PendingLoad> pending_loads_;
    int scene_index_ = -1;
    PrefStore* prefs_ = nullptr;
    Input* input_ = nullptr;
    SceneContent* content_ = nullptr;
    // Roots built by instantiate; dead ones are dropped when the cap is reached.
    std::vector<Handle<GameObject>> template_instances_;
    bool template_cap_logged_ = false;
    ScreenSize screen_;
    FramePhases phases_;
    FrameProfile* profile_ = nullptr;
    // The profile's lines of the frame's parts; see set_profile.
    enum Part {
        kFrame,
        kBetweenFrames,
        kInput,
        kStarts,
        kBeforeFixedUpdate,
        kFixedUpdate,
        kBeforePhysics,
        kPhysicsStep,
        kAfterPhysics,
        kUpdate,
        kRoutines,
        kBeforeLateUpdate,
        kLateUpdate,
        kBeforeRender,
        kRender,
        kOnGui,
        kDestroy,
        kSceneChange,
        kAfterPresent,
        kPartCount
    };
    std::array<int, kPartCount> part_slots_{};
    // A number per service class, the same in every world: services are
    // reached many times a frame, and the table spares each lookup the map's
    // comparisons of type names.
    static std::size_t next_service_id() {
        static std::atomic<std::size_t> next{0};
        return next++;
    }
    template <class T>
    static std::size_t service_id() {
        static const std::size_t id = next_service_id();
        return id;
    }
    // By service_id; declared before the map that owns the services, so it
    // outlasts them.
    std::vector<void*> service_table_;
    std::map<std::type_index, std::shared_ptr<void>> services_;
};

}  // namespace engine
