#pragma once

#include <glm/vec3.hpp>

#include "economy/garage_widgets.h"
#include "platform/core/handle.h"

namespace engine {
class GameObject;
}

namespace game {

// The showroom's two camera views: the pivot the camera orbits takes the
// first or the second fixed pose, and the one view button shown leads to
// the other view. While a panel covers the showroom its controls hide.
class ShowroomCamera {
public:
    struct Controls {
        bool& first_view;                                     // true: first view, false: second
        const engine::Handle<engine::GameObject>& pivot;      // placed by the view
        const engine::Handle<engine::GameObject>& to_first;   // shown in the second view
        const engine::Handle<engine::GameObject>& to_second;  // shown in the first view
        // The "+1" tile, hidden like the view buttons while a panel is up.
        const engine::Handle<engine::GameObject>& rewarded_tile;
        const engine::Handle<engine::GameObject>& showroom_car;
    };

    ShowroomCamera(const Controls& controls, const garage_widgets::ButtonClick& click);

    // The first view, and the showroom car on its stand.
    void start();
    // Runs in and out of the garage, so the view is ready whenever it opens.
    void update(bool panel_up);
    // A view button: click, then the view it leads to.
    void choose_view(bool first);

private:
    Controls controls_;
    const garage_widgets::ButtonClick& click_;
};

}  // namespace game
