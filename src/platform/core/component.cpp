/*
 * Connects a component to its world through its owner: transform, routines and enabled state. A
 * delayed call is itself a routine of the component, so stopping all its routines also cancels the
 * calls still waiting.
 */
#include "platform/core/component.h"

#include <string>

#include "platform/core/class_registry.h"
#include "platform/core/log.h"
#include "platform/core/world.h"

namespace engine {
namespace {

// The routine keeps both references across the wait, so `operation` must be one stored in the
// class description, not a temporary.
Routine call_later(Component& component, const std::function<void(Component&)>& operation,
                   float delay) {
    co_await wait_seconds(delay);
    operation(component);
}

}  // namespace

Transform& Component::transform() const { return owner_->transform(); }

World& Component::world() const { return owner_->world(); }

void Component::set_enabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    world().refresh_callable(*this);
}

RoutineId Component::start_routine(Routine routine) {
    return world().routines().launch(std::move(routine), this);
}

void Component::stop_routine(RoutineId id) { world().routines().stop(id); }

void Component::stop_all_routines() {
    // Stopping one takes it out of routines_, unless it is running (it goes
    // once it suspends), so the walk moves on only past those that stay.
    for (std::size_t i = 0; i < routines_.size();) {
        const RoutineId id = routines_[i];
        world().routines().stop(id);
        if (i < routines_.size() && routines_[i] == id) ++i;
    }
}

void Component::invoke(std::string_view operation, float delay) {
    const std::function<void(Component&)>* call = nullptr;
    // The name is resolved now, not after the delay, and only among operations without an
    // argument. An unknown one is logged and starts nothing.
    if (class_) {
        const auto found = class_->operations.find(operation);
        if (found != class_->operations.end()) call = &found->second;
    }
    if (!call) {
        log::write("invoke: " + std::string(operation) + " is not an operation of " +
                   (class_ ? class_->name : std::string("this component")) + " on " +
                   owner_->path());
        return;
    }
    start_routine(call_later(*this, *call, delay));
}

}  // namespace engine
