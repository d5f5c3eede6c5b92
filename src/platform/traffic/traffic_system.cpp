/*
 * Keeps a world's lanes and drivers and answers questions about them: the nearest lane, cars near
 * a point or in an area, crossings in use by pedestrians. Before each fixed update it runs drive()
 * on the enabled drivers. crossings_on() works out where lanes run over crossings and keeps the
 * result until the navigation mesh changes generation; crossing_busy() then takes one such span
 * and looks at the crowd's agents around it. The population and the player's relay come from two
 * lookup functions that have to be set first.
 */
#include "platform/traffic/traffic_system.h"

#include <algorithm>
#include <cmath>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <limits>

#include "platform/core/game_object.h"
#include "platform/core/world.h"
#include "platform/physics/collider.h"
#include "platform/traffic/population.h"
#include "platform/traffic/traffic_driver.h"
#include "platform/traffic/traffic_lane.h"

namespace engine {
namespace {

PopulationLookup population_lookup = nullptr;
RelayLookup relay_lookup = nullptr;

constexpr float kSameWay = 0.5f;  // cos of the widest heading difference of a lane match
// A pedestrian is in a car's way on a crossing this near the lane's line, or
// when it gets there within kCrossingLookTime at its pace.
constexpr float kCrossingReach = 2.5f;         // [Units: m] half a car and a step
constexpr float kCrossingLookTime = 2.5f;      // [Units: s]
constexpr float kCrossingStepOn = 1.0f;        // [Units: m] round a crossing, stepping onto it
constexpr float kWalking = 0.3f;               // [Units: m/s] slower, a pedestrian is standing
constexpr glm::vec2 kCarHalfSize{0.9f, 2.1f};  // [Units: m] a car without a box collider

// A box's footprint on the ground: its middle and its unit axes across and along.
struct Footprint {
    glm::vec2 centre;
    glm::vec2 across, along;
    glm::vec2 half;
};

// The rotated axis laid on the ground and made unit length again. An axis pointing almost straight
// up or down has no usable ground direction, so the unrotated one is used instead of dividing by
// nearly zero.
glm::vec2 flat_axis(const glm::quat& rotation, const glm::vec3& axis) {
    const glm::vec3 v = rotation * axis;
    const glm::vec2 flat(v.x, v.z);
    const float length = glm::length(flat);
    return length > 1e-4f ? flat / length : glm::vec2(axis.x, axis.z);
}

Footprint footprint(const glm::vec3& centre, const glm::quat& rotation, const glm::vec2& half) {
    return {{centre.x, centre.z},
            flat_axis(rotation, {1.0f, 0.0f, 0.0f}),
            flat_axis(rotation, {0.0f, 0.0f, 1.0f}),
            half};
}

// [Units: m] the gap between two footprints, negative where they overlap
// (separating axes).
float gap_between(const Footprint& a, const Footprint& b) {
    const glm::vec2 d = b.centre - a.centre;
    float gap = -std::numeric_limits<float>::max();
    // The widest separation over the four box axes is the answer. Two cars of half size (0.9, 2.1)
    // in line, centres 5 m apart, give 5 - 4.2 = 0.8 along and 0 - 1.8 across, so 0.8. Corner to
    // corner it falls short of the true distance: 1 m apart on both axes gives 1, not 1.41.
    for (const glm::vec2& n : {a.across, a.along, b.across, b.along}) {
        const float ra =
            a.half.x * std::abs(glm::dot(a.across, n)) + a.half.y * std::abs(glm::dot(a.along, n));
        const float rb =
            b.half.x * std::abs(glm::dot(b.across, n)) + b.half.y * std::abs(glm::dot(b.along, n));
        gap = std::max(gap, std::abs(glm::dot(d, n)) - ra - rb);
    }
    return gap;
}

}  // namespace

void set_population_lookup(PopulationLookup lookup) { population_lookup = lookup; }
void set_relay_lookup(RelayLookup lookup) { relay_lookup = lookup; }
Population* current_population() { return population_lookup ? population_lookup() : nullptr; }
std::optional<DriverRelay> current_relay() { return relay_lookup ? relay_lookup() : std::nullopt; }

// The spans are keyed by the lane's address, so an entry left behind could be found by a later
// lane at the same address.
void TrafficSystem::remove(TrafficLane& lane) {
    std::erase(lanes_, &lane);
    spans_.erase(&lane);
}

TrafficSystem::TrafficSystem(World& world) : world_(world) {
    drive_task_ = world_.phases().join(FramePhase::before_fixed_update, "traffic",
                                       [this](float) { drive_all(); });
}

// The joined callback holds this, so it has to leave before the object goes.
TrafficSystem::~TrafficSystem() { world_.phases().leave(drive_task_); }

void TrafficSystem::drive_all() {
    // Drivers start only between steps and leave only at the frame's end.
    const std::size_t count = driving_.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (driving_[i]->active_and_enabled()) driving_[i]->drive();
    }
}

void TrafficSystem::remove(TrafficDriver& driver) {
    std::erase(drivers_, &driver);
    std::erase(driving_, &driver);
}

// Compares ground distance first and heading second; equal distances keep the earlier lane. A
// heading that is zero or vertical has no ground direction, so then the nearest lane wins
// whichever way it runs.
TrafficSystem::LanePoint TrafficSystem::nearest_lane(const glm::vec3& position,
                                                     const glm::vec3& heading) const {
    LanePoint best;
    best.distance = std::numeric_limits<float>::max();
    const glm::vec3 flat(heading.x, 0.0f, heading.z);
    const float flat_length = glm::length(flat);
    for (TrafficLane* lane : lanes_) {
        if (lane->length() <= 0.0f) continue;
        float off = 0.0f;
        const float along = lane->project(position, &off);
        if (off >= best.distance) continue;
        if (flat_length > 1e-3f &&
            glm::dot(lane->direction_at(along), flat / flat_length) < kSameWay) {
            continue;
        }
        best = LanePoint{lane, along, off};
    }
    // Without a match the distance reads 0, so callers have to test the lane, not the distance.
    if (!best.lane) best.distance = 0.0f;
    return best;
}

void TrafficSystem::set_player_vehicle(TrafficDriver* driver) {
    // The old driver is cleared first, so handing in the same driver again leaves its status set.
    if (TrafficDriver* old = player_vehicle_.get()) old->player_status_ = false;
    player_vehicle_ = driver ? driver->handle_as<TrafficDriver>() : Handle<TrafficDriver>();
    if (driver) driver->player_status_ = true;
}

bool TrafficSystem::car_near(const glm::vec3& point, float radius,
                             const TrafficDriver* except) const {
    const float r2 = radius * radius;
    return std::any_of(drivers_.begin(), drivers_.end(), [&](const TrafficDriver* d) {
        if (d == except) return false;
        const glm::vec3 p = d->transform().position();
        const glm::vec3 delta = p - point;
        return glm::dot(delta, delta) < r2;
    });
}

// Height plays no part: a car on a bridge above the area counts too. A margin of 0 asks for
// overlap; touching edges give a gap of 0 and do not count.
bool TrafficSystem::car_in_area(const glm::vec3& centre, const glm::quat& rotation,
                                const glm::vec2& half_size, float margin) const {
    const Footprint area = footprint(centre, rotation, half_size);
    return std::any_of(drivers_.begin(), drivers_.end(), [&](const TrafficDriver* d) {
        const Transform& t = d->transform();
        glm::vec2 half = kCarHalfSize;
        glm::vec3 middle = t.position();
        if (const BoxCollider* box = d->get_component<BoxCollider>()) {
            // The collider's size is a full extent in local units, hence the half and the scale;
            // abs keeps a mirrored scale from giving a negative extent.
            const glm::vec3 scale = t.lossy_scale();
            half =
                0.5f * glm::vec2(box->size.x * std::abs(scale.x), box->size.z * std::abs(scale.z));
            middle = t.local_to_world() * glm::vec4(box->center, 1.0f);
        }
        return gap_between(area, footprint(middle, t.rotation(), half)) < margin;
    });
}

const std::vector<TrafficSystem::CrossingSpan>& TrafficSystem::crossings_on(
    const TrafficLane& lane) {
    // Worked out for every lane at once, so a car reaching a lane in a
    // steady frame allocates nothing.
    NavMesh& nav = navigation(world_);
    // The flag forces the first reading whatever generation the mesh starts with.
    if (!crossings_read_ || nav.generation() != crossings_generation_) {
        crossings_read_ = true;
        crossings_generation_ = nav.generation();
        crossings_ = nav.surface_boxes(crossing_areas);
        spans_.clear();
        for (const TrafficLane* each : lanes_) spans_[each] = spans_over_crossings(*each);
        near_.reserve(NavMesh::kMaxAgentsFound);
    }
    // A reference is returned, so a lane without an entry needs an empty list that outlives the
    // call.
    static const std::vector<CrossingSpan> none;
    const auto found = spans_.find(&lane);
    return found == spans_.end() ? none : found->second;
}

std::vector<TrafficSystem::CrossingSpan> TrafficSystem::spans_over_crossings(
    const TrafficLane& lane) const {
    std::vector<CrossingSpan> spans;
    const std::vector<glm::vec3>& path = lane.path();
    if (path.empty()) return spans;
    glm::vec2 lane_lower(path.front().x, path.front().z);
    glm::vec2 lane_upper = lane_lower;
    for (const glm::vec3& p : path) {
        lane_lower = glm::min(lane_lower, glm::vec2(p.x, p.z));
        lane_upper = glm::max(lane_upper, glm::vec2(p.x, p.z));
    }
    // The lane's stretch inside each crossing's rectangle, segment by segment.
    for (const NavSurfaceBox& box : crossings_) {
        const glm::vec2 lower(box.lower.x, box.lower.z);
        const glm::vec2 upper(box.upper.x, box.upper.z);
        if (glm::any(glm::lessThan(upper, lane_lower)) ||
            glm::any(glm::greaterThan(lower, lane_upper))) {
            continue;
        }
        float at = 0.0f;
        float enter = std::numeric_limits<float>::max();
        float leave = -1.0f;
        for (std::size_t i = 1; i < path.size(); ++i) {
            const glm::vec2 a(path[i - 1].x, path[i - 1].z);
            const glm::vec2 b(path[i].x, path[i].z);
            const glm::vec2 d = b - a;
            const float length = glm::length(d);
            // Clip the segment to the rectangle (slabs).
            float t0 = 0.0f;
            float t1 = 1.0f;
            // t0 and t1 bound the part of the segment inside the rectangle, as fractions of its
            // length. Driving z from 0 to 10 over a crossing at 4 to 7 gives 0.4 and 0.7, a span
            // of 4 to 7 m.
            for (int k = 0; k < 2 && t0 <= t1; ++k) {
                if (std::abs(d[k]) < 1e-6f) {
                    // Parallel to this pair of edges and outside them: t0 = 2 exceeds t1 and
                    // rejects the segment.
                    if (a[k] < lower[k] || a[k] > upper[k]) t0 = 2.0f;
                    continue;
                }
                float near = (lower[k] - a[k]) / d[k];
                float far = (upper[k] - a[k]) / d[k];
                // Driving towards smaller coordinates meets the upper edge first: from z 10 to 0
                // the fractions come out as 0.6 and 0.3.
                if (near > far) std::swap(near, far);
                t0 = std::max(t0, near);
                t1 = std::min(t1, far);
            }
            if (t0 <= t1) {
                // Hits on several segments merge into one span, so a lane that leaves a crossing
                // and comes back has the stretch between counted as well.
                enter = std::min(enter, at + t0 * length);
                leave = std::max(leave, at + t1 * length);
            }
            at += length;
        }
        if (leave >= enter) spans.push_back({enter, leave, lower, upper});
    }
    std::sort(spans.begin(), spans.end(),
              [](const CrossingSpan& a, const CrossingSpan& b) { return a.enter < b.enter; });
    return spans;
}

bool TrafficSystem::crossing_busy(const TrafficLane& lane, const CrossingSpan& span) {
    const glm::vec2 grow(kCrossingStepOn);
    navigation(world_).agents_in(span.lower - grow, span.upper + grow, near_);
    if (near_.empty()) return false;
    // The lane is treated as a straight line through the middle of the span, which sets the side
    // and the right-hand direction for each pedestrian.
    const float middle = 0.5f * (span.enter + span.leave);
    const glm::vec3 on_lane = lane.point_at(middle);
    const glm::vec3 way = lane.direction_at(middle);
    const glm::vec2 across(way.z, -way.x);  // right of the lane
    return std::any_of(near_.begin(), near_.end(), [&](const CrowdMember& m) {
        const glm::vec2 p(m.position.x, m.position.z);
        if (glm::any(glm::lessThan(p, span.lower - grow)) ||
            glm::any(glm::greaterThan(p, span.upper + grow))) {
            return false;
        }
        const float side = glm::dot(p - glm::vec2(on_lane.x, on_lane.z), across);
        // Towards the lane's line [Units: m/s], positive while closing in.
        const float closing =
            -glm::dot(glm::vec2(m.velocity.x, m.velocity.z), across) * (side < 0.0f ? -1.0f : 1.0f);
        const bool on_crossing = glm::all(glm::greaterThanEqual(p, span.lower)) &&
                                 glm::all(glm::lessThanEqual(p, span.upper));
        if (!on_crossing && closing < kWalking) return false;  // beside it, not stepping on
        // Distance from the line after 2.5 s at this pace: 4 m away and closing at 1.2 m/s gives 4
        // - 3 = 1, under 2.5, so the crossing is busy. Walking away adds no distance, so someone
        // on the crossing 2 m off and leaving still counts.
        const float reach = std::abs(side) - std::max(closing, 0.0f) * kCrossingLookTime;
        return reach < kCrossingReach;
    });
}

TrafficSystem& traffic(World& world) { return world.service<TrafficSystem>(); }

}  // namespace engine
