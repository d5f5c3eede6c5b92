/*
 * Feeds two map views, the minimap round the car and the city map, from one set of marks. start()
 * binds both views and measures the city from its streets. Each update() collects the marks afresh
 * and draws the minimap, then the city map if it is open. Opening the map stops game time and
 * closing it restores the earlier scale.
 */
#include "map/minimap.h"

#include <algorithm>
#include <limits>

#include "platform/core/log.h"
#include "platform/core/world.h"

namespace game {
namespace {

// Room round the outer streets on the city map.
constexpr float kCityMargin = 1.08f;

}  // namespace

void Minimap::describe(engine::ClassBuilder<Minimap>& c) {
    c.field("car", &Minimap::car)
        .field("fuel_station", &Minimap::fuel_station)
        .field("garage_hall", &Minimap::garage_hall)
        .field("coins", &Minimap::coins)
        .field("city_map", &Minimap::city_map)
        .field("streets", &Minimap::streets)
        .field("street_width", &Minimap::street_width)
        .field("reach", &Minimap::reach)
        .operation("open_map", &Minimap::open_map)
        .operation("close_map", &Minimap::close_map);
}

void Minimap::start() {
    minimap_.bind(&game_object());
    if (city_map) {
        for (engine::Transform* child : city_map->transform().children()) {
            if (child->game_object().name() == "view") city_.bind(&child->game_object());
        }
    }
    // Starting from the opposite extremes lets the first street set both corners, wherever it
    // lies.
    glm::vec2 lo{std::numeric_limits<float>::max()}, hi{std::numeric_limits<float>::lowest()};
    for (const glm::vec4& s : streets) {
        lo = glm::min(lo, glm::min(glm::vec2{s.x, s.y}, glm::vec2{s.z, s.w}));
        hi = glm::max(hi, glm::max(glm::vec2{s.x, s.y}, glm::vec2{s.z, s.w}));
    }
    // Without streets the box would still hold those extremes, so the default centre and reach
    // stay.
    if (!streets.empty()) {
        city_centre_ = (lo + hi) * 0.5f;
        // Half the longer side, so the whole city fits a square view: streets spanning 2000 by
        // 1000 m give 1000, and 1080 with the margin. The 1 m minimum keeps the projection from
        // dividing by zero.
        city_reach_ = std::max({(hi.x - lo.x) * 0.5f, (hi.y - lo.y) * 0.5f, 1.0f}) * kCityMargin;
    }
    // Written as a negation so that NaN is caught too.
    if (!(reach > 0.0f)) {
        engine::log::write("Minimap " + game_object().path() + ": reach is not above 0; using 150");
        reach = 150.0f;
    }
}

bool Minimap::map_open() const { return city_map && city_map->active_self(); }

void Minimap::open_map() {
    // Opening twice must do nothing: a second pass would store the paused scale 0, and closing
    // would leave the game stopped.
    if (!city_map || map_open()) return;
    engine::Time& clock = world().time();
    scale_before_map_ = clock.time_scale;
    clock.time_scale = 0.0f;
    city_map->set_active(true);
    update();  // drawn before the frame shows it
}

void Minimap::close_map() {
    // Closing a closed map must not write a stale scale over the current one.
    if (!map_open()) return;
    city_map->set_active(false);
    world().time().time_scale = scale_before_map_;
}

void Minimap::gather_marks() {
    coin_spots_.clear();
    if (coins) {
        for (engine::Transform* child : coins->transform().children()) {
            // A pickup switched off, itself or through a parent, gets no dot.
            if (child->game_object().active_in_hierarchy())
                coin_spots_.push_back(child->position());
        }
    }
    // The world keeps tagged objects indexed: this reads only the markers.
    world().find_with_tag(kMissionTag, tagged_);
    mission_spots_.clear();
    for (const engine::GameObject* marker : tagged_) {
        mission_spots_.push_back(marker->transform().position());
    }
}

void Minimap::update() {
    // Without a car there is nothing to centre on, so both views keep their last drawing.
    if (!car) return;
    gather_marks();
    // Kept in locals because the marks hold pointers to them; they have to live until both draws
    // are done.
    const glm::vec3 station = fuel_station ? fuel_station->transform().position() : glm::vec3(0);
    const glm::vec3 hall = garage_hall ? garage_hall->transform().position() : glm::vec3(0);
    MapMarks marks;
    marks.car_position = car->transform().position();
    marks.car_forward = car->transform().forward();
    marks.streets = &streets;
    marks.coins = &coin_spots_;
    marks.missions = &mission_spots_;
    marks.fuel_station = fuel_station ? &station : nullptr;
    marks.garage = garage_hall ? &hall : nullptr;
    marks.street_width = street_width;
    minimap_.draw(marks, MapProjection::heading_up(marks.car_position, marks.car_forward, reach),
                  true);
    if (map_open()) {
        // Nothing is pinned here: the view is fitted to the streets, and a mark beyond its edge is
        // left out.
        city_.draw(marks, MapProjection::north_up(city_centre_, city_reach_), false);
    }
}

}  // namespace game
