#pragma once

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <vector>

#include "platform/core/game_object.h"
#include "platform/core/handle.h"
#include "platform/ui/ui_shapes.h"

namespace game {

// How a map turns ground positions (x, z; +z north) into the view units of
// its drawing: centred on `centre`, `reach` metres to the view's edge, and
// turned so `up` (a ground direction) points to the top.
struct MapProjection {
    glm::vec2 centre{0.0f};
    glm::vec2 up{0.0f, 1.0f};  // unit length
    float reach = 1.0f;        // [Units: m] [Limit: > 0]

    // Heading up: the car's forward to the top, its right to the right.
    static MapProjection heading_up(const glm::vec3& position, const glm::vec3& forward,
                                    float reach);
    // North up.
    static MapProjection north_up(glm::vec2 centre, float reach);

    glm::vec2 to_view(glm::vec2 ground) const;
    glm::vec2 to_view(const glm::vec3& world) const { return to_view(glm::vec2{world.x, world.z}); }
    // A ground direction as a view direction (not scaled).
    glm::vec2 direction_to_view(glm::vec2 ground) const;
};

// What one map view draws: the streets and the marks, each a UIShapes on a
// child of the view's root named for it.
struct MapMarks {
    glm::vec3 car_position{0.0f};
    glm::vec3 car_forward{0.0f, 0.0f, 1.0f};
    const std::vector<glm::vec4>* streets = nullptr;  // ground x0, z0, x1, z1
    const std::vector<glm::vec3>* coins = nullptr;
    const std::vector<glm::vec3>* missions = nullptr;
    const glm::vec3* fuel_station = nullptr;
    const glm::vec3* garage = nullptr;
    float street_width = 12.0f;  // [Units: m]
};

class MapView {
public:
    // Finds the layers under `root`: "streets", "coins", "fuel_station",
    // "garage", "mission_markers" and "car" (any may be missing).
    void bind(engine::GameObject* root);

    // Writes the layers from `marks` through `projection`. With `pin_edges`
    // the places one drives to (fuel station, garage, missions) stay on the
    // view's edge, in their direction, when they are beyond it; coins beyond
    // it are left out.
    void draw(const MapMarks& marks, const MapProjection& projection, bool pin_edges);

private:
    engine::Handle<engine::UIShapes> streets_, coins_, fuel_station_, garage_, missions_, car_;
};

}  // namespace game
