/*
 * Turns ground positions into view units and fills the UIShapes layers of one map. bind() looks
 * the layers up by name once; draw() then sends each mark through the projection, which moves it
 * relative to the centre, turns it and divides by the reach. In view units the middle is 0, the
 * edges are at -1 and 1, and y grows downwards. A layer that bind() did not find is skipped.
 */
#include "map/map_view.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <string>

namespace game {
namespace {

// Pinned marks stop this far inside the edge, so they are drawn whole.
constexpr float kPinnedEdge = 0.88f;

glm::vec2 ground_of(const glm::vec3& v) { return {v.x, v.z}; }

bool inside(glm::vec2 view) { return std::abs(view.x) <= 1.0f && std::abs(view.y) <= 1.0f; }

// Along the ray from the middle, onto the pinned square's edge.
glm::vec2 pinned(glm::vec2 view) {
    // The larger of the two distances decides, since the limit is a square. View (1.76, 0.44)
    // gives far 1.76 and factor 0.5, so the mark lands at (0.88, 0.22), still in its true
    // direction.
    const float far = std::max(std::abs(view.x), std::abs(view.y));
    return far > kPinnedEdge ? view * (kPinnedEdge / far) : view;
}

// Takes the first direct child with this name that carries a UIShapes. Deeper descendants are not
// searched, and no match gives an empty handle.
engine::Handle<engine::UIShapes> layer(engine::GameObject* root, const std::string& name) {
    if (!root) return {};
    for (engine::Transform* child : root->transform().children()) {
        engine::GameObject& object = child->game_object();
        if (object.name() != name) continue;
        if (auto* shapes = object.get_component<engine::UIShapes>()) {
            return shapes->handle_as<engine::UIShapes>();
        }
    }
    return {};
}

}  // namespace

MapProjection MapProjection::heading_up(const glm::vec3& position, const glm::vec3& forward,
                                        float reach) {
    glm::vec2 up = ground_of(forward);
    // Measured on the ground, so it shrinks as the car tilts; dividing by it keeps `up` at unit
    // length, which direction_to_view relies on for scale.
    const float length = glm::length(up);
    // Pointing straight up or down (a car on its nose): keep north up.
    up = length > 1e-4f ? up / length : glm::vec2{0.0f, 1.0f};
    return {ground_of(position), up, reach};
}

MapProjection MapProjection::north_up(glm::vec2 centre, float reach) {
    return {centre, {0.0f, 1.0f}, reach};
}

glm::vec2 MapProjection::direction_to_view(glm::vec2 ground) const {
    // The right of `up` on the ground (x right, z ahead): (up.y, -up.x).
    const glm::vec2 right{up.y, -up.x};
    // The second part is negated because view y grows downwards. With `up` (1, 0), east, a place
    // to the east gives (0, -1), the top of the view.
    return {glm::dot(ground, right), -glm::dot(ground, up)};
}

glm::vec2 MapProjection::to_view(glm::vec2 ground) const {
    // With centre (100, 0), reach 150 and north up, the ground point (250, 0) becomes (1, 0), the
    // middle of the right edge.
    return direction_to_view(ground - centre) / reach;
}

void MapView::bind(engine::GameObject* root) {
    streets_ = layer(root, "streets");
    coins_ = layer(root, "coins");
    fuel_station_ = layer(root, "fuel_station");
    garage_ = layer(root, "garage");
    missions_ = layer(root, "mission_markers");
    car_ = layer(root, "car");
}

void MapView::draw(const MapMarks& marks, const MapProjection& projection, bool pin_edges) {
    // Cleared and refilled in place: a steady frame allocates nothing.
    if (engine::UIShapes* shapes = streets_.get(); shapes && marks.streets) {
        shapes->lines.clear();
        for (const glm::vec4& street : *marks.streets) {
            const glm::vec2 a = projection.to_view(glm::vec2{street.x, street.y});
            const glm::vec2 b = projection.to_view(glm::vec2{street.z, street.w});
            shapes->lines.emplace_back(a, b);
        }
        // Metres become view units as positions do: a 12 m street at reach 150 is 0.08 wide.
        shapes->line_width = marks.street_width / projection.reach;
    }
    // Adds one dot. A pinned mark is always drawn, pulled in if needed; an unpinned one is dropped
    // beyond the edge.
    const auto place = [&](engine::UIShapes* shapes, const glm::vec3& where, bool pin) {
        const glm::vec2 view = projection.to_view(where);
        if (pin) {
            shapes->dots.push_back(pinned(view));
        } else if (inside(view)) {
            shapes->dots.push_back(view);
        }
    };
    if (engine::UIShapes* shapes = coins_.get(); shapes && marks.coins) {
        shapes->dots.clear();
        for (const glm::vec3& coin : *marks.coins) place(shapes, coin, false);
    }
    if (engine::UIShapes* shapes = missions_.get(); shapes && marks.missions) {
        shapes->dots.clear();
        for (const glm::vec3& marker : *marks.missions) place(shapes, marker, pin_edges);
    }
    // Cleared even without a station, so a mark that is withdrawn leaves no dot behind. The list
    // layers above keep their last content when their list is null.
    if (engine::UIShapes* shapes = fuel_station_.get()) {
        shapes->dots.clear();
        if (marks.fuel_station) place(shapes, *marks.fuel_station, pin_edges);
    }
    if (engine::UIShapes* shapes = garage_.get()) {
        shapes->dots.clear();
        if (marks.garage) place(shapes, *marks.garage, pin_edges);
    }
    if (engine::UIShapes* shapes = car_.get()) {
        shapes->arrows.clear();
        const glm::vec2 at = projection.to_view(marks.car_position);
        const glm::vec2 heading = projection.direction_to_view(ground_of(marks.car_forward));
        // A car pointing straight up or down has no ground heading; its arrow then points to the
        // top.
        shapes->arrows.emplace_back(at, glm::length(heading) > 1e-4f ? heading : glm::vec2{0, -1});
    }
}

}  // namespace game
