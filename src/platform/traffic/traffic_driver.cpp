#include "platform/traffic/traffic_driver.h"

#include <algorithm>
#include <cmath>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/core/game_object.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/physics/collider.h"
#include "platform/physics/collision.h"
#include "platform/physics/physics_queries.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/traffic/population.h"
#include "platform/traffic/traffic_lane.h"
#include "platform/traffic/traffic_light.h"
#include "platform/traffic/traffic_system.h"
#include "platform/vehicle/vehicle_controller.h"

namespace engine {
namespace {

constexpr float kKmhPerMs = 3.6f;
constexpr float kUpright = 0.5f;      // the car's up axis at least this far above level
constexpr float kLostLane = 6.0f;     // [Units: m] farther off its lane, a car looks again
constexpr float kLaneEnd = 0.3f;      // [Units: m] this close to the end, the next lane takes over
constexpr float kTurnReached = 2.0f;  // [Units: m] before the lane end the next lane's speed holds
// [Units: m] the middle of the car stops this far before the line, its nose
// clear of the crossing beyond it
constexpr float kStopShort = 3.5f;
constexpr float kJunctionLook = 12.0f;  // [Units: m] from the line, the exit's room is judged
constexpr float kExitRoom = 9.0f;       // [Units: m] a car and its gap, at the start of the exit
constexpr float kStanding = 1.5f;       // [Units: m/s] slower than this, a car is standing
constexpr float kHardBraking = 1.6f;    // times `deceleration`: still fine to stop for yellow
constexpr float kSensorHeight = 0.7f;   // [Units: m] rays above the car's origin
constexpr float kSensorStart = 1.0f;    // [Units: m] ahead of the origin, inside the body
constexpr float kBumper = 2.2f;         // [Units: m] ahead of the origin
constexpr float kSensorSpread = 0.75f;  // [Units: m] side rays either side of the middle one
constexpr float kMaxRange = 30.0f;      // [Units: m]
constexpr float kCrossingGap = 1.0f;    // [Units: m] bumper to a crossing it waits at
constexpr float kOnCrossing = 0.3f;     // [Units: m] a bumper closer than this is on the crossing
constexpr float kTurnPursuit = 0.5f;    // share of the pursuit distance on a way through a junction

float axis_value(const Input& input, const char* name) {
    const float v = input.axis(name);
    return std::isfinite(v) ? std::clamp(v, -1.0f, 1.0f) : 0.0f;
}

glm::vec3 level(const glm::vec3& v) {
    const glm::vec3 flat(v.x, 0.0f, v.z);
    const float length = glm::length(flat);
    return length > 1e-4f ? flat / length : glm::vec3(0.0f, 0.0f, 1.0f);
}

}  // namespace

void TrafficDriver::describe(ClassBuilder<TrafficDriver>& c) {
    c.field("look_ahead", &TrafficDriver::look_ahead)
        .field("look_ahead_time", &TrafficDriver::look_ahead_time)
        .field("deceleration", &TrafficDriver::deceleration)
        .field("gap", &TrafficDriver::gap)
        .field("crash_speed", &TrafficDriver::crash_speed)
        .field("crash_pause", &TrafficDriver::crash_pause)
        .field("wheelbase", &TrafficDriver::wheelbase)
        .field("parked", &TrafficDriver::parked)
        .field("obstacle_layers", &TrafficDriver::obstacle_layers);
}

void TrafficDriver::awake() {
    if (!joined_) traffic(world()).add(*this);
    joined_ = true;
}

void TrafficDriver::start() {
    traffic(world()).start_driving(*this);
    if (VehicleController* car = get_component<VehicleController>()) {
        vehicle_ = car->handle_as<VehicleController>();
        car->input_from_driver = true;
    }
    if (!lane_) find_lane();
}

void TrafficDriver::on_destroy() {
    if (joined_) traffic(world()).remove(*this);
    joined_ = false;
}

void TrafficDriver::place_on(TrafficLane& lane, float along) {
    came_from_ = {};
    lane_ = lane.handle_as<TrafficLane>();
    along_ = std::clamp(along, 0.0f, lane.length());
    choose_next();
}

void TrafficDriver::find_lane() {
    const TrafficSystem::LanePoint found =
        traffic(world()).nearest_lane(transform().position(), transform().forward());
    if (found.lane && found.distance < kLostLane) {
        place_on(*found.lane, found.along);
    } else {
        lane_ = {};
        next_ = {};
    }
}

void TrafficDriver::choose_next() {
    next_ = {};
    TrafficLane* lane = lane_.get();
    if (!lane) return;
    // Drawn among the ways still there, without a list of them.
    int ways = 0;
    for (const Handle<TrafficLane>& way : lane->next) ways += way ? 1 : 0;
    if (ways == 0) return;
    int pick = world().random().range(0, ways);
    for (const Handle<TrafficLane>& way : lane->next) {
        if (way && pick-- == 0) {
            next_ = way;
            return;
        }
    }
}

void TrafficDriver::drive() {
    VehicleController* car = vehicle_.get();
    if (!car) return;
    speed_ = car->forward_speed() / kKmhPerMs;
    if (player_status_) {
        drive_from_relay(*car);
    } else if (parked) {
        car->input = VehicleInput{};
        car->input.brake = 1.0f;
        car->input.handbrake = true;
    } else {
        drive_lanes(*car, world().time().delta_time);
    }
}

void TrafficDriver::drive_from_relay(VehicleController& car) {
    VehicleInput& in = car.input;
    in = VehicleInput{};
    const std::optional<DriverRelay> relay = current_relay();
    if (!relay) return;  // no hub: nobody at the wheel
    if (relay->mode == DriverRelay::Mode::touch) {
        in.throttle = relay->accel_fwd != 0.0f ? relay->accel_fwd : relay->accel_back;
        in.steer = relay->steer_amount;  // the car eases its wheels towards it
        in.handbrake = relay->brake;
        in.shift = relay->shift;
    } else {
        const Input& axes = world().input();
        in.throttle = axis_value(axes, "Vertical");
        in.steer = axis_value(axes, "Horizontal");
        in.handbrake = axes.button("Jump");
        in.shift = axes.key(Key::Shift);
    }
}

void TrafficDriver::drive_lanes(VehicleController& car, float dt) {
    VehicleInput& in = car.input;
    in = VehicleInput{};
    hold_ = Hold::none;
    target_speed_ = 0.0f;

    if (transform().up().y < kUpright) {  // on its side or roof: it stays
        in.brake = 1.0f;
        hold_ = Hold::crash;
        return;
    }
    if (crashed_) {
        crash_timer_ -= dt;
        in.brake = 1.0f;
        hold_ = Hold::crash;
        if (crash_timer_ > 0.0f) return;
        crashed_ = false;
        find_lane();
    }
    if (!lane_ || lane_->length() <= 0.0f) find_lane();
    if (!lane_) {
        in.brake = 1.0f;
        hold_ = Hold::no_lane;
        return;
    }
    if (!advance()) find_lane();
    TrafficLane* lane = lane_.get();
    if (!lane) {
        in.brake = 1.0f;
        hold_ = Hold::no_lane;
        return;
    }

    const glm::vec3 position = transform().position();
    const float v = std::max(speed_, 0.0f);
    const float a = std::max(deceleration, 0.1f);
    auto stop_within = [a](float d) { return std::sqrt(2.0f * a * std::max(d, 0.0f)); };

    // Steering: pure pursuit of a point ahead on the path, seen from the rear axle.
    // The pursuit distance counts from the rear axle, half a wheelbase behind
    // the middle the lane position is taken at; through a junction's tight
    // turns it is shorter, or the car comes out wide, across the middle line.
    const float pursuit =
        (std::max(look_ahead, 0.5f) + look_ahead_time * v) * (lane->junction ? kTurnPursuit : 1.0f);
    const glm::vec3 target = path_point(std::max(pursuit - 0.5f * wheelbase, 0.5f));
    const glm::vec3 rear = position - level(transform().forward()) * (0.5f * wheelbase);
    const glm::vec3 local = glm::inverse(transform().rotation()) * (target - rear);
    const float reach = std::max(std::hypot(local.x, local.z), 0.5f);
    const float alpha = std::atan2(local.x, local.z);
    const float wheel =
        glm::degrees(std::atan(2.0f * std::max(wheelbase, 0.1f) * std::sin(alpha) / reach));
    const float lock = car.steer_lock(speed_ * kKmhPerMs);
    in.steer = lock > 0.0f ? std::clamp(wheel / lock, -1.0f, 1.0f) : 0.0f;

    // Speed: the lane's limit, ready for the next lane's by the end.
    float wanted = std::max(lane->speed_limit, 1.0f) / kKmhPerMs;
    const float to_end = lane->length() - along_;
    TrafficLane* next = next_.get();
    if (next) {
        const float next_speed = std::max(next->speed_limit, 1.0f) / kKmhPerMs;
        wanted = std::min(wanted, std::sqrt(next_speed * next_speed +
                                            2.0f * a * std::max(to_end - kTurnReached, 0.0f)));
    } else {
        wanted = std::min(wanted, stop_within(to_end - kStopShort));
    }
    bool stop = false;
    if (const TrafficLight* light = lane->light.get()) {
        const TrafficLight::Signal signal = light->signal(lane->light_group);
        if (signal == TrafficLight::Signal::red) stop = true;
        // Yellow: stop where that is still comfortable, go on otherwise.
        if (signal == TrafficLight::Signal::yellow &&
            v * v / (2.0f * a * kHardBraking) < to_end - kStopShort) {
            stop = true;
        }
        if (stop) hold_ = Hold::light;
    }
    // Into a junction only with room to leave it and nobody from elsewhere
    // inside. A blocked way out is traded for a free one, as a driver turns
    // off a jammed street, so queues round a block do not lock each other.
    if (!stop && next && next->junction && to_end < kJunctionLook) {
        if (!exit_has_room(*next)) next = choose_free_way(*lane, next);
        if (!exit_has_room(*next) || junction_taken(*lane)) {
            stop = true;
            hold_ = Hold::junction_full;
        }
    }
    if (stop) {
        const float at_line = stop_within(to_end - kStopShort);
        if (at_line < wanted) {
            wanted = at_line;
        } else {
            hold_ = Hold::none;  // still far from the line
        }
    }

    // Pedestrians on a crossing ahead, or stepping onto it: wait short of it.
    const float to_crossing =
        busy_crossing_ahead(std::clamp(v * v / (2.0f * a) + 8.0f, 10.0f, kMaxRange));
    if (to_crossing < kMaxRange) {
        const float before = stop_within(to_crossing - kCrossingGap);
        if (before < wanted) {
            wanted = before;
            hold_ = Hold::crossing;
        }
    }

    // Anything with a body in the way.
    const float range = std::clamp(v * v / (2.0f * a) + gap + 6.0f, gap + 4.0f, kMaxRange);
    const glm::vec3 aim = level(path_point(std::min(range, 8.0f)) - position);
    const float clear = clear_distance(aim, range);
    if (clear < range) {
        const float behind = stop_within(clear - gap);
        if (behind < wanted) {
            wanted = behind;
            hold_ = Hold::obstacle;
        }
    }
    target_speed_ = wanted;

    // Pedals: hold still at a stop, otherwise close in on the wanted speed.
    if (wanted < 0.2f && v < 1.0f) {
        in.brake = 1.0f;
        return;
    }
    const float error = wanted - speed_;
    if (error > -0.3f) {
        in.throttle = std::clamp(0.12f + 0.5f * error, 0.0f, 1.0f);
    } else {
        in.brake = std::clamp(-0.3f * error, 0.05f, 1.0f);
    }
}

bool TrafficDriver::advance() {
    TrafficLane* lane = lane_.get();
    const glm::vec3 position = transform().position();
    float off = 0.0f;
    along_ = lane->project(position, &off);
    // Through the junction and on: a car may pass more than one short lane in a step.
    for (int hops = 0; hops < 3 && along_ >= lane->length() - kLaneEnd; ++hops) {
        TrafficLane* next = next_.get();
        if (!next || next->length() <= 0.0f) break;
        came_from_ = lane_;
        lane_ = next->handle_as<TrafficLane>();
        lane = next;
        along_ = lane->project(position, &off);
        choose_next();
    }
    return off < kLostLane;
}

glm::vec3 TrafficDriver::path_point(float ahead) const {
    const TrafficLane* lane = lane_.get();
    float at = along_ + ahead;
    if (at <= lane->length()) return lane->point_at(at);
    at -= lane->length();
    const TrafficLane* next = next_.get();
    if (next && next->length() > 0.0f) {
        if (at <= next->length()) return next->point_at(at);
        // Beyond the chosen lane: straight on from its end.
        at -= next->length();
        lane = next;
    }
    return lane->point_at(lane->length()) + lane->direction_at(lane->length()) * at;
}

TrafficLane* TrafficDriver::choose_free_way(const TrafficLane& lane, TrafficLane* blocked) {
    std::vector<TrafficLane*> free;
    for (const Handle<TrafficLane>& way : lane.next) {
        if (way && way.get() != blocked && exit_has_room(*way)) free.push_back(way.get());
    }
    if (free.empty()) return blocked;
    TrafficLane* pick =
        free[static_cast<std::size_t>(world().random().range(0, static_cast<int>(free.size())))];
    next_ = pick->handle_as<TrafficLane>();
    return pick;
}

bool TrafficDriver::exit_has_room(const TrafficLane& turn) const {
    const TrafficLane* exit = nullptr;
    for (const Handle<TrafficLane>& way : turn.next) {
        if (way) exit = way.get();
    }
    if (!exit) return true;
    // Room for a whole car at the start of the exit: nobody standing there,
    // nor standing in the junction on the way to it.
    for (const TrafficDriver* other : traffic(world()).drivers()) {
        if (other == this || other->speed_ > kStanding) continue;
        const TrafficLane* on = other->lane_.get();
        if (on == exit && other->along_ < kExitRoom) return false;
        if (on && on->junction && other->next_.get() == exit) return false;
    }
    return true;
}

bool TrafficDriver::junction_taken(const TrafficLane& lane) const {
    const TrafficLight* light = lane.light.get();
    if (!light) return false;
    for (const TrafficDriver* other : traffic(world()).drivers()) {
        if (other == this) continue;
        const TrafficLane* from = other->came_from_.get();
        if (!from || from == &lane || from->light.get() != light) continue;
        // Still on the way through: its lane is one of the ways out of `from`.
        const TrafficLane* on = other->lane_.get();
        for (const Handle<TrafficLane>& way : from->next) {
            if (way.get() == on) return true;
        }
    }
    return false;
}

float TrafficDriver::busy_crossing_ahead(float range) const {
    TrafficSystem& system = traffic(world());
    // The bumper's distance to each crossing ahead, on this lane and the next.
    float lane_start = -along_ - kBumper;  // [Units: m] from the bumper
    for (const TrafficLane* lane : {lane_.get(), next_.get()}) {
        if (!lane) break;
        for (const TrafficSystem::CrossingSpan& span : system.crossings_on(*lane)) {
            const float ahead = lane_start + span.enter;
            if (ahead > range) return kMaxRange;
            // Already on it: stopping there would only block it.
            if (ahead < kOnCrossing) continue;
            if (system.crossing_busy(*lane, span)) return ahead;
        }
        lane_start += lane->length();
    }
    return kMaxRange;
}

float TrafficDriver::clear_distance(const glm::vec3& toward, float range) const {
    PhysicsWorld& world_physics = physics(world());
    const QueryFilter filter = QueryFilter{}.ignore(get_component<Rigidbody>());
    const glm::vec3 heading = level(transform().forward());
    const glm::vec3 origin =
        transform().position() + glm::vec3(0.0f, kSensorHeight, 0.0f) + heading * kSensorStart;
    const float reach = range + (kBumper - kSensorStart);
    float nearest = range;
    auto look = [&](const glm::vec3& from, const glm::vec3& way, float length) {
        const std::optional<RaycastHit> hit = raycast(world_physics, from, way, length, filter);
        // Only what moves, or what is marked: the road, kerbs and buildings are not in the way.
        if (!hit || !hit->collider) return;
        const int layer = hit->collider->game_object().layer();
        const bool marked =
            layer >= 0 && layer < 32 && (static_cast<unsigned>(obstacle_layers) >> layer & 1u) != 0;
        if (!hit->collider->attached_rigidbody() && !marked) return;
        nearest = std::min(nearest, std::max(hit->distance - (kBumper - kSensorStart), 0.0f));
    };
    const glm::vec3 side(toward.z, 0.0f, -toward.x);  // right of the way ahead
    for (const float offset : {-kSensorSpread, 0.0f, kSensorSpread}) {
        look(origin + side * offset, toward, reach);
    }
    return nearest;
}

void TrafficDriver::on_collision_enter(const Collision& collision) {
    if (player_status_ || collision.relative_speed < crash_speed) return;
    crashed_ = true;
    crash_timer_ = crash_pause;
}

}  // namespace engine
