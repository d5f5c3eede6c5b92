#include "platform/ui/ui_layout.h"

#include <glm/common.hpp>
#include <typeindex>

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

class Builder {
public:
    Builder(const ClassRegistry& registry, ScreenSize screen, std::vector<UiElement>& out)
        : canvas_class_(registry.find(std::type_index(typeid(Canvas)))), screen_(screen), out_(out) {}

    // Looks for canvases in `object`'s subtree.
    void search(GameObject& object) {
        if (!object.active_in_hierarchy() || object.destroyed()) return;
        if (const Canvas* canvas = enabled_canvas(object)) {
            add_canvas(object, *canvas);
            return;
        }
        for (Transform* child : object.transform().children()) search(child->game_object());
    }

private:
    // The search visits every object of the world, so it matches the
    // registered class by pointer rather than casting each component.
    const Canvas* enabled_canvas(const GameObject& object) const {
        const Component* found =
            canvas_class_ ? object.find_component(*canvas_class_) : object.get_component<Canvas>();
        return found && found->active_and_enabled() ? static_cast<const Canvas*>(found) : nullptr;
    }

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

    // `space` maps the parent's child space to the screen; `parent` is the
    // parent's rect in that space.
    void add(GameObject& object, const Space& space, const LocalRect& parent, int parent_index) {
        if (!object.active_in_hierarchy() || object.destroyed()) return;
        if (const Canvas* canvas = enabled_canvas(object)) {
            add_canvas(object, *canvas);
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

    const ClassInfo* canvas_class_;
    ScreenSize screen_;
    std::vector<UiElement>& out_;
};

}  // namespace

std::vector<UiElement> layout_ui(const World& world, ScreenSize screen) {
    std::vector<UiElement> out;
    Builder builder(world.registry(), screen, out);
    for (GameObject* object : world.objects_in_hierarchy_order()) {
        if (!object->transform().parent()) builder.search(*object);
    }
    return out;
}

}  // namespace engine
