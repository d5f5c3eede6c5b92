/*
 * Carries out the changes to a scene object that its World must hear about: a new tag, a switch of
 * activity, an attached component. Activity is kept both as the object's own flag and as the
 * result with all its ancestors, and refresh_activity() carries a change of that result down the
 * tree.
 */
#include "platform/core/game_object.h"

#include <cassert>

#include "platform/core/class_registry.h"
#include "platform/core/world.h"

namespace engine {

GameObject::GameObject(World& world, std::string name)
    : world_(world), name_(std::move(name)), transform_(*this) {}

GameObject::~GameObject() = default;

void GameObject::set_tag(std::string tag) {
    if (tag != tag_) world_.retag(*this, std::move(tag));
}

void GameObject::set_layer(int layer) {
    assert(layer >= 0 && layer < kLayerCount);
    layer_ = layer;
}

void GameObject::set_active(bool active) {
    if (active_self_ == active) return;
    active_self_ = active;
    const Transform* parent = transform_.parent();
    // A root counts as having an active parent.
    refresh_activity(!parent || parent->game_object().active_in_hierarchy_);
}

void GameObject::refresh_activity(bool parent_active) {
    const bool now = parent_active && active_self_;
    // An unchanged result ends the walk, since nothing below can differ: switching off a parent
    // stops at a child that was already off.
    if (now == active_in_hierarchy_) return;
    active_in_hierarchy_ = now;
    for (const auto& component : components_) world_.refresh_callable(*component);
    for (Transform* child : transform_.children()) child->game_object().refresh_activity(now);
}

std::string GameObject::path() const {
    const Transform* parent = transform_.parent();
    return parent ? parent->game_object().path() + "/" + name_ : name_;
}

Component* GameObject::find_component(const ClassInfo& info) const {
    for (const auto& c : components_) {
        // Matches the exact registered class, so a derived class does not count, unlike in
        // get_component().
        if (!c->destroyed_ && c->class_ == &info) return c.get();
    }
    return nullptr;
}

Component& GameObject::attach(std::unique_ptr<Component> component,
                              const CallbackTable& callbacks) {
    Component& ref = *component;
    // Owner, callbacks and class are filled in before the World is told of the component.
    ref.owner_ = this;
    ref.callbacks_ = &callbacks;
    ref.class_ = world_.registry().find(std::type_index(typeid(ref)));
    components_.push_back(std::move(component));
    world_.on_component_attached(ref);
    return ref;
}

}  // namespace engine
