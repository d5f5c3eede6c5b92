/*
 * Drives one game's frame and the lives of its objects and components. A component is woken,
 * queued, started and then joined to sorted pass lists, which run_frame walks between the service
 * phases. Enabling, activity and destruction feed one flag, callable_, which is tested just before
 * a pass calls a component. Destroying marks things at once but frees them in flush_destroyed,
 * near the end of the frame, so the raw pointers in the lists stay good until then. Scene loads
 * are queued as well and applied after that flush.
 */
#include "platform/core/world.h"

#include <algorithm>
#include <cassert>

#include "platform/core/log.h"

namespace engine {
namespace {

Routine destroy_later(World& world, Handle<GameObject> target, float delay) {
    co_await wait_seconds(delay);
    // The object may have gone during the wait, so the handle is tested before it is followed.
    // This call has no delay and only marks; routines run before the flush, so the object goes in
    // the same frame.
    if (target) world.destroy(*target);
}

}  // namespace

World::World(const ClassRegistry& registry, std::uint64_t seed)
    : registry_(registry), random_(seed) {
    // Room for usual contact reports; the list may still grow, as send_to_components walks it by
    // index.
    receivers_.reserve(64);
}

// Runs while the members still exist, so on_destroy() callbacks can use the world's services.
World::~World() { unload_all(); }

// ---- The frame -------------------------------------------------------------

void World::run_frame(float delta_seconds) {
    if (profile_) profile_->begin_frame();
    {
        const ProfileScope whole(profile_, part_slots_[kFrame]);
        run_phase(FramePhase::between_frames, delta_seconds, kBetweenFrames);
        run_phase(FramePhase::input, delta_seconds, kInput);

        // The two phases above still read the last frame's clock. At scale 0.5 a 0.02 s frame
        // gives a delta_time of 0.01; at scale 0 no fixed step falls due, but update() still runs.
        time_.unscaled_delta_time = delta_seconds;
        time_.delta_time = delta_seconds * time_.scale();
        time_.time += time_.delta_time;
        time_.unscaled_time += delta_seconds;
        ++time_.frame_count;

        {
            const ProfileScope part(profile_, part_slots_[kStarts]);
            run_starts();
        }

        fixed_accumulator_ += time_.delta_time;
        // Kept because the fixed steps overwrite delta_time.
        const float frame_delta = time_.delta_time;
        // A small tolerance keeps a frame of exactly n steps from losing one to rounding.
        while (fixed_accumulator_ >= Time::kFixedDeltaTime - 1e-7) {
            fixed_accumulator_ -= Time::kFixedDeltaTime;
            time_.delta_time = Time::kFixedDeltaTime;  // what fixed_update() reads
            run_phase(FramePhase::before_fixed_update, Time::kFixedDeltaTime, kBeforeFixedUpdate);
            run_timed_pass(fixed_update_pass_, kFixedUpdate);
            run_phase(FramePhase::before_physics, Time::kFixedDeltaTime, kBeforePhysics);
            run_phase(FramePhase::physics_step, Time::kFixedDeltaTime, kPhysicsStep);
            run_phase(FramePhase::after_physics, Time::kFixedDeltaTime, kAfterPhysics);
        }
        // Without this, update(), the later passes and after_present() would read the fixed step
        // as the frame's length.
        time_.delta_time = frame_delta;

        run_timed_pass(update_pass_, kUpdate);
        {
            const ProfileScope part(profile_, part_slots_[kRoutines]);
            routines_.run_due();
        }
        run_phase(FramePhase::before_late_update, frame_delta, kBeforeLateUpdate);
        run_timed_pass(late_update_pass_, kLateUpdate);
        run_phase(FramePhase::before_render, frame_delta, kBeforeRender);
        run_phase(FramePhase::render, frame_delta, kRender);
        run_timed_pass(gui_pass_, kOnGui);

        {
            const ProfileScope part(profile_, part_slots_[kDestroy]);
            flush_destroyed();
        }
        {
            const ProfileScope part(profile_, part_slots_[kSceneChange]);
            // Follows the flush so that a load requested by an on_destroy() callback is still
            // applied in this frame.
            apply_scene_change();
        }
    }
    // After the frame, so a profile set or cleared during it stays whole.
    if (profile_) profile_->end_frame();
}

void World::after_present() {
    run_phase(FramePhase::after_present, time_.delta_time, kAfterPresent);
}

void World::set_profile(FrameProfile* profile) {
    // Slot numbers belong to one profile, so they are looked up afresh for each one that is set.
    profile_ = profile;
    if (!profile_) return;
    // In the frame's order: the report lists them so.
    static constexpr const char* kPartNames[kPartCount] = {"frame",
                                                           "between_frames",
                                                           "input",
                                                           "starts",
                                                           "before_fixed_update",
                                                           "fixed_update",
                                                           "before_physics",
                                                           "physics_step",
                                                           "after_physics",
                                                           "update",
                                                           "routines",
                                                           "before_late_update",
                                                           "late_update",
                                                           "before_render",
                                                           "render",
                                                           "on_gui",
                                                           "destroy",
                                                           "scene_change",
                                                           "after_present"};
    // The name at position i times the Part with value i, for example "input" and kInput at 2. A
    // part added to only one of the two lists would put later timings under the wrong names.
    for (int i = 0; i < kPartCount; ++i) {
        part_slots_[static_cast<std::size_t>(i)] =
            profile_->slot(kPartNames[i], FrameProfile::Group::part);
    }
}

void World::run_phase(FramePhase phase, float dt, int part) {
    // Returning before the scope opens keeps phases without services out of the timings.
    if (phases_.empty(phase)) return;
    const ProfileScope scope(profile_, part_slots_[static_cast<std::size_t>(part)]);
    phases_.run(phase, dt, profile_);
}

void World::run_timed_pass(const std::vector<Entry>& pass, int part) {
    const ProfileScope scope(profile_, part_slots_[static_cast<std::size_t>(part)]);
    run_pass(pass);
}

void World::run_pass(const std::vector<Entry>& pass) {
    // Entries join only in run_starts and leave only in flush_destroyed, so the
    // pass is a stable snapshot while it runs.
    const std::size_t count = pass.size();
    for (std::size_t i = 0; i < count; ++i) {
        const Entry entry = pass[i];
        // Tested at each call, since a component earlier in this pass may have disabled or
        // destroyed this one. A disabled component keeps its entry, so enabling it again resumes
        // its calls in the old place.
        if (entry.component->callable_) entry.call(*entry.component);
    }
}

void World::join_pass(std::vector<Entry>& pass, Entry entry) {
    // After every entry of the same or a lower order: equal orders keep start order.
    const int order = entry.component->callbacks_->update_order;
    // With orders 0, 0, 5 in the pass, a new 0 goes to index 2, after its equals and before the 5.
    const auto at = std::upper_bound(pass.begin(), pass.end(), order, [](int o, const Entry& e) {
        return o < e.component->callbacks_->update_order;
    });
    pass.insert(at, entry);
}

void World::run_starts() {
    // Starts queue more for the next frame; the two lists swap and keep their room.
    std::vector<Component*>& queue = starting_;
    // Relies on starting_ being empty here, which the clear at the end ensures; leftovers would
    // land in the new start queue.
    queue.swap(start_queue_);
    for (Component* c : queue) {
        c->start_queued_ = false;
        // Not callable now: refresh_callable queues it again once it is.
        if (!c->callable_ || c->started_) continue;
        // Set before start() is called, so a start() that disables and re-enables its own
        // component does not queue a second one.
        c->started_ = true;
        const CallbackTable& calls = *c->callbacks_;
        if (calls.start) calls.start(*c);
        // Joins even if start() has just disabled or destroyed the component: run_pass skips it
        // while it is not callable, and flush_destroyed drops the entries of destroyed ones.
        if (calls.fixed_update) join_pass(fixed_update_pass_, {c, calls.fixed_update});
        if (calls.update) join_pass(update_pass_, {c, calls.update});
        if (calls.late_update) join_pass(late_update_pass_, {c, calls.late_update});
        if (calls.on_gui) join_pass(gui_pass_, {c, calls.on_gui});
    }
    queue.clear();
}

// ---- Components ------------------------------------------------------------

void World::on_component_attached(Component& component) { refresh_callable(component); }

// Recomputes whether a component may get callbacks, and gives it the awake() or queued start() it
// is now due. awake() needs only a live component on an active object; start() also needs the
// component enabled.
void World::refresh_callable(Component& c) {
    const GameObject& owner = *c.owner_;
    const bool live = !c.destroyed_ && !owner.destroyed_;
    c.callable_ = live && c.enabled_ && owner.active_in_hierarchy_;
    if (!live || !owner.active_in_hierarchy_) return;
    if (!c.awoken_) {
        // Set before the call, or when merely queued, so that a refresh from inside awake() or a
        // second one during construction cannot wake it twice.
        c.awoken_ = true;
        if (construction_depth_ > 0) {
            awake_queue_.push_back(&c);
        } else if (c.callbacks_->awake) {
            c.callbacks_->awake(c);
        }
    }
    // Reads callable_ again because awake() may have changed it; start_queued_ keeps the component
    // from being queued twice.
    if (c.callable_ && !c.started_ && !c.start_queued_) queue_start(c);
}

void World::queue_start(Component& component) {
    component.start_queued_ = true;
    start_queue_.push_back(&component);
}

World::ConstructionScope::ConstructionScope(World& world) : world_(world) {
    ++world_.construction_depth_;
}

World::ConstructionScope::~ConstructionScope() {
    // Only the outermost scope wakes the queue. The depth is zero by then, so components that
    // these awake() calls add wake at once.
    if (--world_.construction_depth_ > 0) return;
    std::vector<Component*> queue;
    // Taken into a local list, as an awake() may open a scope of its own and refill awake_queue_
    // during the walk.
    queue.swap(world_.awake_queue_);
    for (Component* c : queue) {
        // An earlier awake() in this queue may have destroyed this component.
        if (!c->destroyed_ && c->callbacks_->awake) c->callbacks_->awake(*c);
    }
}

// ---- Objects ---------------------------------------------------------------

GameObject& World::create_object(std::string name, Transform* parent) {
    // Each object has its own allocation, so references and the tag lists' pointers survive growth
    // of the vector.
    objects_.push_back(std::make_unique<GameObject>(*this, std::move(name)));
    GameObject& object = *objects_.back();
    // Serials rise in the order of objects_, which lets tag_slot search a tag list by serial and
    // still give creation order.
    object.serial_ = objects_created_++;
    if (parent) object.transform().set_parent(parent, false);
    return object;
}

GameObject* World::find(std::string_view name) const {
    for (const auto& object : objects_) {
        // Destroyed objects stay in the list until the flush, so they must be passed over here.
        if (!object->destroyed_ && object->active_in_hierarchy_ && object->name_ == name) {
            return object.get();
        }
    }
    return nullptr;
}

std::vector<GameObject*> World::find_with_tag(std::string_view tag) const {
    std::vector<GameObject*> found;
    find_with_tag(tag, found);
    return found;
}

void World::find_with_tag(std::string_view tag, std::vector<GameObject*>& found) const {
    found.clear();
    auto live = [](const GameObject& o) { return !o.destroyed_ && o.active_in_hierarchy_; };
    // Objects with the default tag are not indexed, so they need the full scan; both ways give
    // creation order.
    if (tag == GameObject::kUntagged) {
        for (const auto& object : objects_) {
            if (live(*object) && object->tag_ == tag) found.push_back(object.get());
        }
        return;
    }
    const auto list = tagged_.find(tag);
    if (list == tagged_.end()) return;
    for (GameObject* object : list->second) {
        if (live(*object)) found.push_back(object);
    }
}

std::vector<GameObject*>::iterator World::tag_slot(std::vector<GameObject*>& list,
                                                   const GameObject& object) {
    // Gives the object's own place if it is listed, otherwise where it belongs. Among serials 3, 8
    // and 12, serial 8 finds itself and serial 9 lands before 12.
    return std::lower_bound(
        list.begin(), list.end(), &object,
        [](const GameObject* a, const GameObject* b) { return a->serial_ < b->serial_; });
}

void World::retag(GameObject& object, std::string tag) {
    // Must come before the tag changes, since the old tag is what finds the list to leave.
    drop_from_tag_index(object);
    object.tag_ = std::move(tag);
    if (object.tag_ == GameObject::kUntagged) return;
    auto list = tagged_.find(object.tag_);
    if (list == tagged_.end())
        list = tagged_.emplace(object.tag_, std::vector<GameObject*>{}).first;
    list->second.insert(tag_slot(list->second, object), &object);
}

void World::drop_from_tag_index(const GameObject& object) {
    if (object.tag_ == GameObject::kUntagged) return;
    const auto list = tagged_.find(object.tag_);
    if (list == tagged_.end()) return;
    const auto at = tag_slot(list->second, object);
    // For an object not in the list the slot holds its successor or the end, so without this
    // comparison the wrong object could be erased.
    if (at != list->second.end() && *at == &object) list->second.erase(at);
}

std::vector<GameObject*> World::objects_in_hierarchy_order() const {
    std::vector<GameObject*> ordered;
    ordered.reserve(objects_.size());
    auto visit = [&ordered](GameObject& object, auto& self) -> void {
        if (object.destroyed_) return;
        ordered.push_back(&object);
        for (Transform* child : object.transform().children()) self(child->game_object(), self);
    };
    for (const auto& object : objects_) {
        // Starts from roots only, as children are reached through their parents. With A, C and
        // then B under A, the result is A, B, C.
        if (!object->transform().parent()) visit(*object, visit);
    }
    return ordered;
}

GameObject* World::instantiate(std::string_view template_name, const glm::vec3& position,
                               const glm::quat& rotation) {
    if (!content_) {
        log::write("instantiate: no content is loaded, cannot build " + std::string(template_name));
        return nullptr;
    }
    if (template_instances_.size() >= kMaxTemplateInstances) {
        // Dead handles pile up until the cap is reached and are swept only then. If 5000 of the
        // 20000 are dead, 15000 remain and building goes on.
        std::erase_if(template_instances_, [](const Handle<GameObject>& h) { return !h; });
        if (template_instances_.size() >= kMaxTemplateInstances) {
            if (!template_cap_logged_) {
                log::write("instantiate: " + std::to_string(kMaxTemplateInstances) +
                           " objects made from templates are alive; no more are made (" +
                           std::string(template_name) + " and later)");
                template_cap_logged_ = true;
            }
            return nullptr;
        }
    }
    GameObject* built = content_->instantiate(*this, template_name, position, rotation);
    // One entry for each build, however many children the template has.
    if (built) template_instances_.push_back(built->handle());
    return built;
}

// Components that a callback may add or destroy do not disturb the walk: it
// runs over a copy of the list, kept on a stack that nested reports share.
template <class Call>
void World::send_to_components(GameObject& target, Call call) {
    // A report sent from inside a callback stacks its receivers above this one's. If this call
    // fills slots 0 to 2, the nested one starts at 3 and cuts the list back to 3 when done.
    const std::size_t base = receivers_.size();
    for (const auto& c : target.components()) receivers_.push_back(c.get());
    const std::size_t end = receivers_.size();
    // Walks by index because a nested report may grow the vector and move its storage.
    for (std::size_t i = base; i < end; ++i) {
        Component* c = receivers_[i];
        // Asked just before the call, so a component that an earlier receiver switched off is
        // skipped.
        if (c->active_and_enabled()) call(*c);
    }
    receivers_.resize(base);
}

void World::send_trigger_enter(GameObject& target, Collider& other) {
    send_to_components(target, [&other](Component& c) {
        if (auto call = c.callbacks_->on_trigger_enter) call(c, other);
    });
}

void World::send_trigger_exit(GameObject& target, Collider& other) {
    send_to_components(target, [&other](Component& c) {
        if (auto call = c.callbacks_->on_trigger_exit) call(c, other);
    });
}

void World::send_collision_enter(GameObject& target, const Collision& collision) {
    send_to_components(target, [&collision](Component& c) {
        if (auto call = c.callbacks_->on_collision_enter) call(c, collision);
    });
}

void World::destroy(GameObject& object, float delay) {
    if (delay > 0.0f) {
        // The routine takes a handle, not a reference, because the object may go before the delay
        // is over.
        routines_.launch(destroy_later(*this, object.handle(), delay), nullptr);
        return;
    }
    if (object.destroyed_) return;
    // Marks the whole subtree now, which ends its callbacks for this frame, while the memory stays
    // valid until flush_destroyed.
    auto mark = [this](GameObject& o, auto& self) -> void {
        o.destroyed_ = true;
        for (const auto& c : o.components_) hold(*c);
        for (Transform* child : o.transform().children()) self(child->game_object(), self);
    };
    mark(object, mark);
    destroy_pending_ = true;
}

void World::destroy(Component& component) {
    hold(component);
    destroy_pending_ = true;
}

void World::hold(Component& component) {
    component.destroyed_ = true;
    component.callable_ = false;
    // Routines are only held here; flush_destroyed stops them.
    for (RoutineId id : component.routines_) routines_.hold(id);
}

void World::flush_destroyed() {
    // on_destroy() may destroy more; keep going until nothing new is marked.
    while (destroy_pending_) {
        destroy_pending_ = false;

        // Gathered before any callback runs, because an on_destroy() that creates objects or
        // components would disturb a walk over the lists themselves.
        std::vector<Component*>& leaving = leaving_;
        leaving.clear();
        for (const auto& object : objects_) {
            for (const auto& c : object->components_) {
                // Also catches components added to an object after it was destroyed.
                if (object->destroyed_ || c->destroyed_) {
                    c->destroyed_ = true;
                    leaving.push_back(c.get());
                }
            }
        }
        for (Component* c : leaving) {
            c->stop_all_routines();
            // The component's object and its links to parent and children are still in place here,
            // so on_destroy() can use them. A component that was never woken gets no call.
            if (c->awoken_ && c->callbacks_->on_destroy) c->callbacks_->on_destroy(*c);
            *c->token_ = false;
        }

        // Passes and queues hold raw pointers, so they must let go of the destroyed components
        // before these are freed below.
        auto gone = [](const Entry& e) { return e.component->destroyed_; };
        for (auto* pass : {&fixed_update_pass_, &update_pass_, &late_update_pass_, &gui_pass_}) {
            std::erase_if(*pass, gone);
        }
        std::erase_if(start_queue_, [](Component* c) { return c->destroyed_; });
        std::erase_if(awake_queue_, [](Component* c) { return c->destroyed_; });

        for (const auto& object : objects_) {
            std::erase_if(object->components_, [](const auto& c) { return c->destroyed_; });
        }
        // Unlink destroyed subtrees from live parents, then drop every link
        // inside them so objects can go in any order.
        for (const auto& object : objects_) {
            if (!object->destroyed_) continue;
            Transform& t = object->transform_;
            if (t.parent_ && !t.parent_->game_object().destroyed_) {
                auto& siblings = t.parent_->children_;
                // The erase needs a found element, so a child must be in its parent's list
                // whenever parent_ is set.
                siblings.erase(std::find(siblings.begin(), siblings.end(), &t));
            }
        }
        for (const auto& object : objects_) {
            if (!object->destroyed_) continue;
            object->transform_.parent_ = nullptr;
            object->transform_.children_.clear();
            *object->token_ = false;
            // Needs the object's tag and serial, so it comes before the object is freed; the index
            // would otherwise keep a dangling pointer.
            drop_from_tag_index(*object);
        }
        std::erase_if(objects_, [](const auto& o) { return o->destroyed_; });
    }
}

void World::unload_all() {
    for (const auto& object : objects_) {
        // Roots are enough, as destroy marks their subtrees.
        if (!object->transform().parent()) destroy(*object);
    }
    flush_destroyed();
}

// ---- Scenes ----------------------------------------------------------------

void World::load_scene(int index) { pending_loads_.push_back({index, nullptr}); }

std::shared_ptr<AsyncOperation> World::load_scene_async(int index) {
    auto done = std::make_shared<AsyncOperation>();
    // Shares the queue with load_scene, so the load itself also happens in apply_scene_change at
    // the end of a frame.
    pending_loads_.push_back({index, done});
    return done;
}

void World::apply_scene_change() {
    if (pending_loads_.empty()) return;
    std::vector<PendingLoad> loads;
    // Loads requested while the new scene is being built go into the emptied list and wait for the
    // next frame.
    loads.swap(pending_loads_);
    // The last request of a frame wins, as if each had replaced the one before.
    const int index = loads.back().index;
    if (!content_) {
        log::write("load scene " + std::to_string(index) + ": no scene content");
    } else {
        content_->load_scene(*this, index);
    }
    // Completes the operations of replaced requests too: after requests for 2, 5 and 3 only scene
    // 3 is loaded, but all three are done. The same holds when there is no content.
    for (const PendingLoad& load : loads) {
        if (load.done) load.done->complete();
    }
}

}  // namespace engine
