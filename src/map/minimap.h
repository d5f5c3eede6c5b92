#pragma once

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <string>
#include <vector>

#include "map/map_view.h"
#include "platform/core/class_registry.h"
#include "platform/core/component.h"
#include "platform/core/game_object.h"

namespace game {

// The driving screen's minimap and the city map it opens.
//
// The minimap turns with the car (its heading up) and shows `reach` metres
// round it: the streets, the fuel station, the garage hall, the coins still
// lying there and every active object tagged "mission_marker"; the fuel
// station, the garage and the missions stay pinned to its edge when farther.
// Its object is a control whose press opens the city map: the whole city
// north up with the same marks and the car's arrow. The game pauses while
// the map is up (it covers the car and its controls), and CLOSE goes on.
//
// Each view draws through UIShapes layers on children of its root (see
// MapView); the streets are the generator's centre lines, so a frame only
// projects a few dozen points.
class Minimap : public engine::Component {
public:
    static constexpr const char* kMissionTag = "mission_marker";

    engine::Handle<engine::GameObject> car;
    engine::Handle<engine::GameObject> fuel_station;
    engine::Handle<engine::GameObject> garage_hall;
    engine::Handle<engine::GameObject> coins;     // the pickups are its children
    engine::Handle<engine::GameObject> city_map;  // the map's root; its drawing under "view"
    std::vector<glm::vec4> streets;               // centre lines: ground x0, z0, x1, z1
    float street_width = 12.0f;                   // [Units: m]
    float reach = 150.0f;  // [Units: m] [Limit: > 0] from the car to the minimap's edge

    static void describe(engine::ClassBuilder<Minimap>& c);

    bool map_open() const;
    void open_map();
    void close_map();

    void start();
    void update();

private:
    void gather_marks();

    MapView minimap_, city_;
    std::vector<glm::vec3> coin_spots_, mission_spots_;
    std::vector<engine::GameObject*> tagged_;
    glm::vec2 city_centre_{0.0f};
    float city_reach_ = 1.0f;
    float scale_before_map_ = 1.0f;
};

}  // namespace game
