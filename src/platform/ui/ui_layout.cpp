#include "platform/ui/ui_layout.h"

#include <algorithm>
#include <glm/common.hpp>
#include <typeindex>

#include "platform/ui/canvas_list.h"
#include "platform/ui/ui_components.h"

namespace engine {
namespace {

// Maps a layout space (canvas units) to the screen: screen = origin + scale * p.
struct Space {
    glm::vec2 origin{0.0f};
    glm::vec2 scale{1.0f};

    glm::vec2 apply(glm::vec2 p) const { return origin + scale * p; }
    // This space after scaling by `factor` about `pivot` (a point of this space).
    Space scaled_about(glm::vec2 pivot, glm::vec2 factor) const {
        return {origin + scale * pivot * (1.0f - factor), scale * factor};
    }
};

// The unscaled rect of an object in the space its parent's children share.
struct LocalRect {
    glm::vec2 min, max;
};

// Finds Canvas components by their registered class, a pointer comparison,
// or by a cast where the class is not registered.
class CanvasFinder {
public:
    explicit CanvasFinder(const ClassRegistry& registry)
        : class_(registry.find(std::type_index(typeid(Canvas)))) {}

    // A live Canvas on `object`, enabled or not.
    const Canvas* on(const GameObject& object) const {
        if (!class_) return object.get_component<Canvas>();
        return static_cast<const Canvas*>(object.find_component(*class_));
    }

    bool under_a_canvas(const GameObject& object) const {
        for (const Transform* t = object.transform().parent(); t; t = t->parent()) {
            if (on(t->game_object())) return true;
        }
        return false;
    }

private:
    const ClassInfo* class_;
};

class Builder {
public:
    Builder(const CanvasFinder& canvases, ScreenSize screen, std::vector<UiElement>& out)
        : canvases_(canvases), screen_(screen), out_(out) {}

    void add_canvas(GameObject& object, const Canvas& canvas) {
        const glm::vec2 pixels{static_cast<float>(screen_.width),
                               static_cast<float>(screen_.height)};
        const float factor = canvas.scale_factor(pixels.y);
        if (!(factor > 0.0f)) return;  // a zero-sized (minimised) screen shows nothing
        const Space space{glm::vec2(0.0f), glm::vec2(factor)};
        const LocalRect whole{glm::vec2(0.0f), pixels / factor};
        const int index = push(object, Rect{0.0f, 0.0f, pixels.x, pixels.y}, space.scale, -1);
        for (Transform* child : object.transform().children()) {
            add(child->game_object(), space, whole, index);
        }
    }

private:
    // `space` maps the parent's child space to the screen; `parent` is the
    // parent's rect in that space.
    void add(GameObject& object, const Space& space, const LocalRect& parent, int parent_index) {
        if (!object.active_in_hierarchy() || object.destroyed()) return;
        if (const Canvas* canvas = canvases_.on(object)) {
            // A canvas in a canvas starts over at the screen, or hides its tree.
            if (canvas->active_and_enabled()) add_canvas(object, *canvas);
            return;
        }
        LocalRect local = parent;
        glm::vec2 pivot{0.5f};
        if (const UIRect* r = object.get_component<UIRect>()) {
            const glm::vec2 size = parent.max - parent.min;
            local.min = parent.min + size * r->anchor_min + r->offset_min;
            local.max = parent.min + size * r->anchor_max + r->offset_max;
            pivot = r->pivot;
        }
        const glm::vec3& s = object.transform().local_scale();
        const glm::vec2 pivot_point = local.min + (local.max - local.min) * pivot;
        const Space inner = space.scaled_about(pivot_point, glm::vec2(s.x, s.y));
        const Rect rect = Rect::from_corners(inner.apply(local.min), inner.apply(local.max));
        const int index = push(object, rect, glm::abs(inner.scale), parent_index);
        for (Transform* child : object.transform().children()) {
            add(child->game_object(), inner, local, index);
        }
    }

    int push(GameObject& object, const Rect& rect, glm::vec2 scale, int parent) {
        out_.push_back(UiElement{&object, rect, scale, parent});
        return static_cast<int>(out_.size()) - 1;
    }

    const CanvasFinder& canvases_;
    ScreenSize screen_;
    std::vector<UiElement>& out_;
};

}  // namespace

std::vector<UiElement> layout_ui(World& world, ScreenSize screen) {
    std::vector<UiElement> out;
    layout_ui(world, screen, out);
    return out;
}

void layout_ui(World& world, ScreenSize screen, std::vector<UiElement>& out) {
    out.clear();
    ui_detail::CanvasList& list = world.service<ui_detail::CanvasList>();
    std::vector<Handle<Canvas>>& woken = list.canvases;
    std::erase_if(woken, [](const Handle<Canvas>& c) { return !c; });

    // The canvases that start a tree; nested ones come with their tree.
    const CanvasFinder finder(world.registry());
    std::vector<const Canvas*>& roots = list.roots;
    roots.clear();
    for (const Handle<Canvas>& canvas : woken) {
        const GameObject& object = canvas->game_object();
        if (!canvas->active_and_enabled() || object.destroyed() || finder.under_a_canvas(object) ||
            finder.on(object) != canvas.get()) {
            continue;  // hidden, or reached through another canvas's tree
        }
        roots.push_back(canvas.get());
    }
    if (roots.size() > 1) {
        // Waking order can differ from hierarchy order (re-parenting, late
        // activation); stacking follows the hierarchy.
        std::vector<const Canvas*>& ordered = list.ordered;
        ordered.clear();
        for (const GameObject* object : world.objects_in_hierarchy_order()) {
            for (const Canvas* canvas : roots) {
                if (&canvas->game_object() == object) ordered.push_back(canvas);
            }
        }
        roots.swap(ordered);
    }

    Builder builder(finder, screen, out);
    for (const Canvas* canvas : roots) builder.add_canvas(canvas->game_object(), *canvas);
}

}  // namespace engine
