#include "platform/nav/nav_agent.h"

#include <DetourCrowd.h>
#include <DetourNavMeshQuery.h>

#include <algorithm>
#include <cmath>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/nav/nav_mesh.h"

namespace engine {
namespace {

glm::vec3 vec(const float* v) { return {v[0], v[1], v[2]}; }

// How far from the mesh an agent may stand when it joins or a target lies.
constexpr float kPlaceHalfExtents[3] = {2.0f, 4.0f, 2.0f};

// The crowd keeps an agent's path in a corridor of 256 polygons and aborts
// when a plan fills it, while a walk across the city passes more than that.
// So the crowd is never sent farther than this many polygons along the
// route: a longer walk goes in legs, the crowd's own plan for a leg (its
// quick search's 32 polygons and the route from there) stays well inside
// the corridor, and the next leg is planned when fewer than
// kNextLegPolygons of this one are left, before the agent slows down for
// its end.
constexpr int kLegPolygons = 96;
constexpr int kNextLegPolygons = 8;

}  // namespace

void NavAgent::describe(ClassBuilder<NavAgent>& c) {
    c.field("speed", &NavAgent::speed)
        .field("acceleration", &NavAgent::acceleration)
        .field("stopping_distance", &NavAgent::stopping_distance)
        .field("radius", &NavAgent::radius)
        .field("height", &NavAgent::height)
        .field("update_position", &NavAgent::update_position)
        .field("update_rotation", &NavAgent::update_rotation);
}

NavAgent::~NavAgent() = default;

void NavAgent::start() {
    navigation(world()).add(*this);
    join();
}

void NavAgent::on_destroy() {
    navigation(world()).remove(*this);
    leave();
}

// An index from an earlier crowd may now belong to another agent, so the generation must match
// too. The crowd is tested as well because a failed rebuild removes it without raising the
// generation.
bool NavAgent::current() const {
    if (index_ < 0) return false;
    NavMesh& nav = navigation(world());
    return nav.crowd() && nav.generation() == generation_;
}

bool NavAgent::join() {
    NavMesh& nav = navigation(world());
    // Cleared first, so that every early return leaves the agent off the mesh.
    index_ = -1;
    if (!nav.ensure_built()) return false;
    dtCrowdAgentParams params{};
    // The upper bound equals the largest agent radius the crowd is initialised with.
    params.radius = std::clamp(radius, 0.0f, 1.0f);
    params.height = height;
    params.maxAcceleration = acceleration;
    params.maxSpeed = stopped_ ? 0.0f : speed;
    // Both ranges grow with the agent: a radius of 0.3 m looks 3.6 m around for neighbours and 9 m
    // along the path for shortcuts.
    params.collisionQueryRange = params.radius * 12.0f;
    params.pathOptimizationRange = params.radius * 30.0f;
    params.separationWeight = 2.0f;
    params.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OBSTACLE_AVOIDANCE |
                         DT_CROWD_SEPARATION | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO;
    params.obstacleAvoidanceType = 0;
    params.queryFilterType = 0;
    // Detour places the agent on the nearest polygon within the crowd's
    // placement box; farther than that it would float off the mesh.
    const glm::vec3 at = transform().position();
    dtPolyRef ref = 0;
    float nearest[3];
    nav.query()->findNearestPoly(&at.x, kPlaceHalfExtents, &nav.walk_filter(), &ref, nearest);
    // The reference stays 0 when no polygon lies within the box around the object.
    if (ref == 0) {
        if (!warned_)
            log::write("NavAgent: " + game_object().path() + " is not on the navigation mesh");
        warned_ = true;
        return false;
    }
    // The agent starts at the nearest point on the mesh, not at the object's own position. A full
    // crowd answers with -1.
    index_ = nav.crowd()->addAgent(nearest, &params);
    generation_ = nav.generation();
    if (index_ < 0 && !warned_) {
        log::write("NavAgent: the crowd is full; " + game_object().path() + " stays put");
        warned_ = true;
    }
    return index_ >= 0;
}

void NavAgent::leave() {
    // After a rebuild the old index must not be removed, as it could take out some other agent.
    if (current()) navigation(world()).crowd()->removeAgent(index_);
    index_ = -1;
}

// Carries over speed and acceleration only. Radius and height are read in join(), so changing them
// has no effect on an agent already in the crowd.
void NavAgent::apply_params() {
    if (!current()) return;
    dtCrowd& crowd = *navigation(world()).crowd();
    dtCrowdAgentParams params = crowd.getAgent(index_)->params;
    // Stopping is a top speed of 0; the agent keeps its place in the crowd and its path.
    params.maxSpeed = stopped_ ? 0.0f : speed;
    params.maxAcceleration = acceleration;
    crowd.updateAgentParameters(index_, &params);
}

// Writing the speed field alone does not reach the crowd until the parameters are next applied.
void NavAgent::set_speed(float value) {
    speed = value;
    apply_params();
}

void NavAgent::set_is_stopped(bool stopped) {
    if (stopped == stopped_) return;
    stopped_ = stopped;
    apply_params();
    if (!stopped_ && deferred_) {
        deferred_ = false;
        request(destination_);
    }
}

bool NavAgent::set_destination(const glm::vec3& target) {
    ++requests_;
    if (!current() && !join()) return false;
    // Refused before it is stored, so destination() keeps the last finite target.
    if (!std::isfinite(target.x) || !std::isfinite(target.y) || !std::isfinite(target.z)) {
        return false;
    }
    destination_ = target;
    if (stopped_) {
        // Nothing is looked up yet. A later call while still stopped replaces the target, and only
        // the last one is planned on release.
        deferred_ = true;
        return true;
    }
    request(target);
    return true;
}

void NavAgent::request(const glm::vec3& target) {
    more_legs_ = false;
    if (!current()) return;
    NavMesh& nav = navigation(world());
    dtCrowd& crowd = *nav.crowd();
    const dtNavMeshQuery& query = *nav.query();
    dtPolyRef ref = 0;
    float nearest[3];
    query.findNearestPoly(&target.x, kPlaceHalfExtents, &nav.walk_filter(), &ref, nearest);
    const dtCrowdAgent& a = *crowd.getAgent(index_);
    const dtPolyRef from = a.corridor.getFirstPoly();
    dtPolyRef route[kLegPolygons];
    int count = 0;
    const dtStatus found = ref == 0 || from == 0
                               ? DT_FAILURE
                               : query.findPath(from, ref, a.npos, nearest, &nav.walk_filter(),
                                                route, &count, kLegPolygons);
    if (dtStatusFailed(found) || count == 0) {
        crowd.resetMoveTarget(index_);
        return;
    }
    if (route[count - 1] == ref) {
        crowd.requestMoveTarget(index_, ref, nearest);
        return;
    }
    // The route's first leg ends at its last polygon's point nearest the
    // target. Only a route cut short by the leg's length goes on from there;
    // one that ends early leads as near as the target can be reached.
    float leg_end[3];
    if (dtStatusFailed(query.closestPointOnPoly(route[count - 1], nearest, leg_end, nullptr))) {
        crowd.resetMoveTarget(index_);
        return;
    }
    more_legs_ = (found & DT_BUFFER_TOO_SMALL) != 0;
    crowd.requestMoveTarget(index_, route[count - 1], leg_end);
}

bool NavAgent::path_pending() const {
    if (!current() || deferred_) return false;
    const unsigned char state = navigation(world()).crowd()->getAgent(index_)->targetState;
    return state == DT_CROWDAGENT_TARGET_REQUESTING ||
           state == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
           state == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH;
}

bool NavAgent::has_path() const {
    return current() &&
           navigation(world()).crowd()->getAgent(index_)->targetState == DT_CROWDAGENT_TARGET_VALID;
}

glm::vec3 NavAgent::desired_velocity() const {
    if (!current() || stopped_) return glm::vec3(0.0f);
    return vec(navigation(world()).crowd()->getAgent(index_)->nvel);
}

glm::vec3 NavAgent::velocity() const {
    if (!current()) return glm::vec3(0.0f);
    return vec(navigation(world()).crowd()->getAgent(index_)->vel);
}

float NavAgent::remaining_distance() const {
    if (!has_path()) return 0.0f;
    const dtCrowdAgent& a = *navigation(world()).crowd()->getAgent(index_);
    glm::vec3 from = vec(a.npos);
    float total = 0.0f;
    bool reached_end = false;
    for (int i = 0; i < a.ncorners; ++i) {
        const glm::vec3 corner = vec(&a.cornerVerts[i * 3]);
        total += glm::distance(from, corner);
        from = corner;
        if (a.cornerFlags[i] & DT_STRAIGHTPATH_END) reached_end = true;
    }
    // Beyond the corners the crowd looks ahead to: straight on to the target,
    // and from the end of a leg straight on to the destination.
    if (!reached_end) total += glm::distance(from, vec(a.targetPos));
    if (more_legs_) total += glm::distance(vec(a.targetPos), destination_);
    return total;
}

void NavAgent::late_update() {
    NavMesh& nav = navigation(world());
    if (!current()) return;
    const dtCrowdAgent& a = *nav.crowd()->getAgent(index_);
    if (more_legs_ && !stopped_ && a.targetState == DT_CROWDAGENT_TARGET_VALID &&
        a.corridor.getPathCount() < kNextLegPolygons) {
        request(destination_);
    }
    if (update_position) transform().set_position(vec(a.npos));
    if (update_rotation) {
        const glm::vec3 v(a.vel[0], 0.0f, a.vel[2]);
        if (glm::length(v) > 0.1f) {
            transform().set_rotation(look_rotation(v, glm::vec3(0.0f, 1.0f, 0.0f)));
        }
    }
}

}  // namespace engine
