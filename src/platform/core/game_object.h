/*
 * Defines the scene's object, which owns its transform and components, and the templates that add
 * components and look them up. add_component() builds the component and passes it to attach(),
 * which stores it, links it to its owner and tells the World. The lookups skip components marked
 * destroyed, even while these are still in the list.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/transform.h"

namespace engine {

// An entity of the scene graph: a name, tag, layer, active flag, transform and
// attached components. Created and destroyed through its World.
class GameObject {
public:
    static constexpr int kLayerCount = 32;

    GameObject(World& world, std::string name);
    // The transform and the components refer back to this object, so it must stay at one address.
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;
    ~GameObject();

    World& world() const { return world_; }
    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }

    const std::string& name() const { return name_; }
    void set_name(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return tag_; }
    void set_tag(std::string tag);
    int layer() const { return layer_; }
    void set_layer(int layer);

    bool active_self() const { return active_self_; }
    bool active_in_hierarchy() const { return active_in_hierarchy_; }
    void set_active(bool active);
    // Marked for destruction at the end of this frame.
    bool destroyed() const { return destroyed_; }

    // Path from the scene root, names joined by '/'.
    std::string path() const;

    template <class T, class... Args>
    T& add_component(Args&&... args);
    template <class T>
    T* get_component() const;
    // On this object and its active descendants, in hierarchy order.
    template <class T>
    std::vector<T*> get_components_in_children() const;
    Component* find_component(const ClassInfo& info) const;
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    Handle<GameObject> handle() { return Handle<GameObject>(this, token_); }

private:
    friend class World;
    friend class Transform;

    Component& attach(std::unique_ptr<Component> component, const CallbackTable& callbacks);
    void refresh_activity(bool parent_active);

    static constexpr std::string_view kUntagged = "Untagged";

    World& world_;
    // Creation order within the world: orders the tag index.
    std::uint64_t serial_ = 0;
    std::string name_;
    std::string tag_{kUntagged};
    int layer_ = 0;
    bool active_self_ = true;
    // True only while this object and its ancestors are all switched on; refresh_activity() keeps
    // it up to date.
    bool active_in_hierarchy_ = true;
    bool destroyed_ = false;
    // Built from *this before components_ and token_, which are declared later, so its constructor
    // must not use them.
    Transform transform_;
    std::vector<std::unique_ptr<Component>> components_;
    // Handles test the shared bool, so it has to turn false before the object is freed; dropping
    // this pointer alone leaves it true.
    LifeToken token_ = make_life_token();
};

template <class T, class... Args>
T& GameObject::add_component(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>);
    auto component = std::make_unique<T>(std::forward<Args>(args)...);
    // Taken before the move, which hands over ownership but leaves the component at its address.
    T& ref = *component;
    attach(std::move(component), callback_table_of<T>);
    return ref;
}

template <class T>
T* GameObject::get_component() const {
    for (const auto& c : components_) {
        if (c->destroyed_) continue;
        // A cast and not an exact match, so asking for a base class finds the first attached
        // component derived from it.
        if (auto* typed = dynamic_cast<T*>(c.get())) return typed;
    }
    return nullptr;
}

template <class T>
std::vector<T*> GameObject::get_components_in_children() const {
    std::vector<T*> found;
    // A lambda cannot name itself, so it receives itself as an argument to recurse.
    auto visit = [&found](const GameObject& object, auto& self) -> void {
        // An inactive object ends its whole branch, so a search that starts on one returns an
        // empty list.
        if (!object.active_in_hierarchy_) return;
        for (const auto& c : object.components_) {
            if (c->destroyed_) continue;
            if (auto* typed = dynamic_cast<T*>(c.get())) found.push_back(typed);
        }
        for (const Transform* child : object.transform_.children()) {
            self(child->game_object(), self);
        }
    };
    visit(*this, visit);
    return found;
}

// attach() sets owner_ after the component's constructor has run, so that constructor must not
// call this.
template <class T>
T* Component::get_component() const {
    return owner_->get_component<T>();
}

}  // namespace engine
