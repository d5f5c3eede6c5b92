/*
 * Sets where the showroom's car and camera pivot stand and which buttons show. start() selects the
 * first view and places the car, and update() turns the view flag and the panel state into a pose
 * and button visibility. choose_view() changes the flag alone, so a press shows at the next
 * update().
 */
#include "economy/showroom_camera.h"

#include "platform/core/game_object.h"
#include "platform/core/transform.h"

namespace game {

using garage_widgets::set_active;

namespace {

constexpr glm::vec3 kShowroomCarPosition{616.21f, -23.94f, -759.59f};
constexpr glm::vec3 kFirstViewPivot{612.59f, -24.67f, -757.19f};
constexpr glm::vec3 kFirstViewEuler{3.3f, -37.46f, 0.0f};
constexpr glm::vec3 kSecondViewPivot{611.0f, -25.31f, -760.14f};
constexpr glm::vec3 kSecondViewEuler{9.0f, -97.92f, 0.0f};

}  // namespace

// Controls is copied, but its members are references: the caller's flag and handles must outlive
// this object.
ShowroomCamera::ShowroomCamera(const Controls& controls, const garage_widgets::ButtonClick& click)
    : controls_(controls), click_(click) {}

void ShowroomCamera::start() {
    controls_.first_view = true;
    if (controls_.showroom_car) {
        controls_.showroom_car->transform().set_local_position(kShowroomCarPosition);
    }
}

void ShowroomCamera::update(bool panel_up) {
    set_active(controls_.rewarded_tile, !panel_up);
    // Both view buttons hide and the pivot keeps its last pose until the panel closes.
    if (panel_up) {
        set_active(controls_.to_first, false);
        set_active(controls_.to_second, false);
        return;
    }
    const bool first = controls_.first_view;
    if (controls_.pivot) {
        engine::Transform& pivot = controls_.pivot->transform();
        pivot.set_local_position(first ? kFirstViewPivot : kSecondViewPivot);
        pivot.set_euler(first ? kFirstViewEuler : kSecondViewEuler);
    }
    set_active(controls_.to_first, !first);
    set_active(controls_.to_second, first);
}

void ShowroomCamera::choose_view(bool first) {
    click_.play();
    controls_.first_view = first;
}

}  // namespace game
