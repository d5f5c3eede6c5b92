/*
 * Tops up traffic cars and pedestrians around the player, out of sight of the cameras. A countdown
 * in update() triggers spawn_now(), which gathers the enabled cameras, drops handles of vanished
 * pedestrians, then runs one loop for cars and one for pedestrians. Both draw a template, ask
 * find_spot() for a place, create the object there and report it to the population. find_spot()
 * reads cameras_ and people_, so both have to be refreshed before it runs. A failed search ends
 * that loop until the next check.
 */
#include "platform/traffic/traffic_spawner.h"

#include <algorithm>
#include <cmath>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/core/game_object.h"
#include "platform/core/world.h"
#include "platform/render/camera.h"
#include "platform/render/render_scene.h"
#include "platform/render/visibility.h"
#include "platform/traffic/population.h"
#include "platform/traffic/traffic_driver.h"
#include "platform/traffic/traffic_lane.h"
#include "platform/traffic/traffic_system.h"

namespace engine {
namespace {

constexpr float kCarLift = 0.1f;     // [Units: m] above the lane: the wheels settle onto it
constexpr float kPersonLift = 0.2f;  // [Units: m] above the strip beside the kerb
constexpr float kCarSize = 3.0f;     // [Units: m] half the extent a car is seen by
constexpr float kPersonSize = 1.0f;  // [Units: m]
constexpr float kEndRoom = 3.0f;     // [Units: m] kept clear of a lane's ends

// Yaw alone, measured from +z: heading (1, 0, 0) gives atan2(1, 0), a quarter turn about y. The
// slope of a heading is dropped, so what is created stands level.
glm::quat facing(const glm::vec3& heading) {
    return glm::angleAxis(std::atan2(heading.x, heading.z), glm::vec3(0.0f, 1.0f, 0.0f));
}

}  // namespace

void TrafficSpawner::describe(ClassBuilder<TrafficSpawner>& c) {
    c.field("interval", &TrafficSpawner::interval)
        .field("per_check", &TrafficSpawner::per_check)
        .field("min_distance", &TrafficSpawner::min_distance)
        .field("max_distance", &TrafficSpawner::max_distance)
        .field("car_room", &TrafficSpawner::car_room)
        .field("person_room", &TrafficSpawner::person_room)
        .field("sidewalk_offset", &TrafficSpawner::sidewalk_offset)
        .field("attempts", &TrafficSpawner::attempts);
}

// Zero makes the first update() run a check at once.
void TrafficSpawner::start() { timer_ = 0.0f; }

void TrafficSpawner::update() {
    timer_ -= world().time().delta_time;
    if (timer_ > 0.0f) return;
    // Adding the interval keeps the overshoot: 0.1 s left and a 0.12 s frame give -0.02, then 0.23
    // with an interval of 0.25. The floor of 0.01 covers an interval of zero or less.
    timer_ += std::max(interval, 0.01f);
    // After a frame much longer than the interval the backlog is dropped, so one check is due next
    // frame rather than a queue of them.
    if (timer_ < 0.0f) timer_ = 0.0f;
    // The traffic's other line, beside its drivers' phase: the spawner runs in the update pass.
    FrameProfile* profile = world().profile();
    const ProfileScope timed(
        profile,
        profile ? profile->slot("traffic_spawning", FrameProfile::Group::service, "update") : -1);
    spawn_now();
}

int TrafficSpawner::spawn_now() {
    Population* population = current_population();
    if (!population) return 0;
    const Transform* player = population->player_transform();
    if (!player) return 0;
    const glm::vec3 centre = player->position();
    collect_cameras();
    std::erase_if(people_, [](const Handle<GameObject>& p) { return !p; });

    int made = 0;
    for (int n = 0; n < per_check && population->current_vehicles() < population->max_vehicles();
         ++n) {
        const std::vector<std::string>& kinds = population->vehicle_templates();
        if (kinds.empty()) break;
        // The template is drawn first, then a place for it.
        const int pick = world().random().range(0, static_cast<int>(kinds.size()));
        const std::optional<Spot> spot = find_spot(centre, false);
        if (!spot) break;
        GameObject* car =
            world().instantiate(kinds[static_cast<std::size_t>(pick)],
                                spot->position + glm::vec3(0, kCarLift, 0), facing(spot->heading));
        if (!car) break;
        population->count_vehicle(*car);
        ++made;
        if (TrafficDriver* driver = car->get_component<TrafficDriver>()) {
            driver->place_on(*spot->lane, spot->along);
        }
    }
    for (int n = 0; n < per_check && population->current_humans() < population->max_humans(); ++n) {
        const std::vector<std::string>& kinds = population->human_templates();
        if (kinds.empty()) break;
        const int pick = world().random().range(0, static_cast<int>(kinds.size()));
        const std::optional<Spot> spot = find_spot(centre, true);
        if (!spot) break;
        GameObject* person = world().instantiate(kinds[static_cast<std::size_t>(pick)],
                                                 spot->position + glm::vec3(0, kPersonLift, 0),
                                                 facing(spot->heading));
        if (!person) break;
        population->count_human(*person);
        ++made;
        // Added at once, so the next pedestrian of this same check keeps its distance from this
        // one.
        people_.push_back(person->handle());
    }
    return made;
}

void TrafficSpawner::collect_cameras() {
    cameras_.clear();
    const ScreenSize& screen = world().screen();
    const float aspect = screen.height > 0
                             ? static_cast<float>(screen.width) / static_cast<float>(screen.height)
                             : 1.0f;
    for (const Camera* camera : render_scene(world()).cameras) {
        if (!camera->active_and_enabled()) continue;
        // Projection times view takes world space to clip space, which lets seen_by_a_camera()
        // test world-space boxes directly. With no enabled camera the list stays empty and no
        // place counts as seen.
        cameras_.push_back(
            View{frustum_from(camera->projection_matrix(aspect) * camera->view_matrix())});
    }
}

// Tests a cube around the point against the view volumes alone; a place hidden behind a building
// still counts as seen.
bool TrafficSpawner::seen_by_a_camera(const glm::vec3& point, float radius) const {
    const Bounds box{point - glm::vec3(radius), point + glm::vec3(radius)};
    return std::any_of(cameras_.begin(), cameras_.end(),
                       [&box](const View& view) { return intersects(view.frustum, box); });
}

bool TrafficSpawner::person_near(const glm::vec3& point, float radius) const {
    return std::any_of(people_.begin(), people_.end(), [&](const Handle<GameObject>& p) {
        if (!p) return false;
        const glm::vec3 d = p->transform().position() - point;
        return glm::dot(d, d) < radius * radius;
    });
}

std::optional<TrafficSpawner::Spot> TrafficSpawner::find_spot(const glm::vec3& centre,
                                                              bool sidewalk) {
    const TrafficSystem& system = traffic(world());
    // Only lanes that come within reach: drawing from the whole city would
    // spend the attempts on lanes far across it.
    const float reach = max_distance + (sidewalk ? std::abs(sidewalk_offset) : 0.0f);
    std::vector<TrafficLane*>& lanes = lanes_;
    lanes.clear();
    for (TrafficLane* lane : system.lanes()) {
        // Leaves a non-empty range to draw from: a 10 m lane offers 3 to 7 m, and one of 6 m or
        // less is skipped.
        if (!lane->spawn || lane->length() <= 2.0f * kEndRoom) continue;
        float off = 0.0f;
        lane->project(centre, &off);
        // One near point is enough to keep a lane, so a long lane may still yield points out of
        // range; the distance test below sorts those out.
        if (off <= reach) lanes.push_back(lane);
    }
    if (lanes.empty()) return std::nullopt;
    Random& random = world().random();
    for (int attempt = 0; attempt < std::max(attempts, 1); ++attempt) {
        TrafficLane* lane =
            lanes[static_cast<std::size_t>(random.range(0, static_cast<int>(lanes.size())))];
        const float along = random.range(kEndRoom, lane->length() - kEndRoom);
        const glm::vec3 heading = lane->direction_at(along);
        glm::vec3 point = lane->point_at(along);
        // Turns the heading a quarter to the right: driving along +z gives +x, so by default the
        // strip lies 4.5 m towards +x.
        if (sidewalk) point += glm::vec3(heading.z, 0.0f, -heading.x) * sidewalk_offset;
        const float distance = glm::length(glm::vec2(point.x - centre.x, point.z - centre.z));
        if (distance < min_distance || distance > max_distance) continue;
        if (seen_by_a_camera(point, sidewalk ? kPersonSize : kCarSize)) continue;
        // Distances are between origins. A pedestrian keeps person_room from other pedestrians and
        // 3 m from cars; a car keeps car_room from cars and 3 m from pedestrians.
        if (sidewalk) {
            if (person_near(point, person_room) || system.car_near(point, kCarSize)) continue;
        } else if (system.car_near(point, car_room) || person_near(point, kCarSize)) {
            continue;
        }
        return Spot{point, heading, lane, along};
    }
    return std::nullopt;
}

}  // namespace engine
